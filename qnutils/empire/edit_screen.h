// The shape the empire editor's three edit screens share (the empire's values, its
// military, its territory): the values in a magenta window, a menu of items beside
// them, and an input window for the item chosen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "ui/menu.h"

namespace qn {

// The empire editor's lists and values sit in magenta windows.
constexpr FrameSpec MagentaFrame(int left, int top, int right, int bottom, std::string_view title, uint8_t style) {
  return FrameSpec{left, top, right, bottom, 0x5D, 0x5F, 0x57, title, style};
}

inline constexpr uint8_t kLabelColour = 7;   // light grey
inline constexpr uint8_t kValueColour = 14;  // yellow

// Changes the foreground of the current attribute; the window's background stays.
void SetTextColour(Console& con, uint8_t colour);

// Writes the value at the column of the row, then 10 spaces that wipe the rest of a
// longer value shown there before, then a line end. Nothing goes past the row's end: a
// value that would wrap must not overwrite the label on the next row. Names are values
// too, so the value is drawn as glyphs (Console::WriteGlyphs).
void WriteValue(Console& con, int column, int row, std::string_view value);

// Where an edit screen's windows stand: the values (its title the screen's own), the
// menu of items (18 columns: longer items lose their last letters) and the input window.
constexpr FrameSpec ValuesWindow(std::string_view title) { return MagentaFrame(23, 5, 73, 20, title, 1); }
inline constexpr FrameSpec kItemMenu = BlueFrame(3, 3, 20, 17, "Choose Edit Item", 1);
inline constexpr FrameSpec kInputWindow = BlueFrame(5, 15, 75, 20, "Edit Info", 1);

struct EditScreen {
  std::string_view title;          // of the magenta window
  std::vector<std::string> items;  // the menu: "Done" first
  // Writes the labels and values into the magenta window, again in every pass.
  std::function<void(Console&)> show;
  // Runs item c (2 and up) with the input window open and active.
  std::function<void(int16_t c)> run;
};

// Builds the menu once, so its bar comes back to the item chosen last (on "Done" at
// first), and shows the values, the menu and the chosen item in turn until "Done" or
// Escape.
void RunEditScreen(App& app, const EditScreen& screen);

}  // namespace qn

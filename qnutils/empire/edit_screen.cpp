/*
 * Draws and drives the empire editor's edit screens. RunEditScreen keeps one menu list alive
 * across passes. Before each choice it redraws the values through the screen's show callback. It
 * opens the item menu frame each pass, and for items above "Done" it opens an input window around
 * the run callback. Show callbacks draw their labels and values with SetTextColour and WriteValue.
 */
#include "empire/edit_screen.h"

namespace qn {

namespace {

constexpr int kWipe = 10;  // spaces after a value

constexpr int16_t kDone = 1;

}  // namespace

void SetTextColour(Console& con, uint8_t colour) {
  // The low nibble is the foreground: attribute 0x5D with colour 14 gives 0x5E.
  con.textAttr = static_cast<uint8_t>((con.textAttr & 0xF0) | (colour & 0x0F));
}

void WriteValue(Console& con, int column, int row, std::string_view value) {
  con.GotoXY(column, row);
  // A 3-character value becomes 13 characters written, wiping up to 10 columns of an older, longer
  // value.
  const std::string text = std::string(value) + std::string(kWipe, ' ');
  for (char c : text) {
    if (con.WhereY() != row) break;  // the last column was written: the cursor wrapped
    con.WriteGlyph(c);
  }
  con.WriteLn();
}

void RunEditScreen(App& app, const EditScreen& screen) {
  LIST menu(app.m, app.list);
  menu.Init();
  menu.SetColors(kMenuItems, kMenuBar);
  for (const std::string& item : screen.items) menu.Add(item);

  FRAMEWINDOW values(app.kit);
  Open(values, ValuesWindow(screen.title));

  for (;;) {
    screen.show(app.m.console);

    FRAMEWINDOW itemMenu(app.kit);
    Open(itemMenu, kItemMenu);
    const int16_t c = menu.Choose();  // 0 on Escape
    // Escape (0) and "Done" (1) skip the input window and end the loop only after the item menu
    // frame is closed.
    if (c > kDone) {
      FRAMEWINDOW input(app.kit);
      Open(input, kInputWindow);
      screen.run(c);
      input.Done();
    }
    itemMenu.Done();
    if (c <= kDone) break;
  }

  menu.Done();
  values.Done();
}

}  // namespace qn

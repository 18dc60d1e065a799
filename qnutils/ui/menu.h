// The menus every screen shows: a list in a framed window, built, chosen from and
// thrown away in one go, so no menu state survives between two showings.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "ui/list.h"
#include "ui/window.h"

namespace qn {

// Where a framed window goes and how it looks: its FRAMEWINDOW::Init arguments.
struct FrameSpec {
  int left, top, right, bottom;  // the text area
  uint8_t frameAttr, titleAttr, textAttr;
  std::string_view title;
  uint8_t style;
};

inline void Open(FRAMEWINDOW& window, const FrameSpec& s) {
  window.Init(s.left, s.top, s.right, s.bottom, s.frameAttr, s.titleAttr, s.textAttr, s.title, s.style);
}

// Menus sit in blue windows: light blue frame, white title, light grey text.
constexpr FrameSpec BlueFrame(int left, int top, int right, int bottom, std::string_view title, uint8_t style) {
  return FrameSpec{left, top, right, bottom, 0x19, 0x1F, 0x17, title, style};
}

// Menu items are white on blue, the bar black on light grey.
inline constexpr uint8_t kMenuItems = 0x1F;
inline constexpr uint8_t kMenuBar = 0x70;

// Builds a list of the items, opens the window, lets the sysop choose, closes the
// window and disposes of the list. The item's number, or 0 for Escape.
int16_t ShowMenu(WindowKit& kit, const ListUnit& unit, std::span<const std::string_view> items,
                 const FrameSpec& frame);
inline int16_t ShowMenu(WindowKit& kit, const ListUnit& unit, std::initializer_list<std::string_view> items,
                        const FrameSpec& frame) {
  return ShowMenu(kit, unit, std::span<const std::string_view>(items.begin(), items.size()), frame);
}

}  // namespace qn

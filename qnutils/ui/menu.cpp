/*
 * Each call builds its own list and window. The window closes before the list frees its items, so
 * no chosen position carries over.
 */
#include "ui/menu.h"

namespace qn {

int16_t ShowMenu(WindowKit& kit, const ListUnit& unit, std::span<const std::string_view> items,
                 const FrameSpec& frame) {
  LIST menu(kit.m, unit);
  menu.Init();
  menu.SetColors(kMenuItems, kMenuBar);
  for (std::string_view item : items) menu.Add(item);

  FRAMEWINDOW window(kit);
  Open(window, frame);
  const int16_t choice = menu.Choose();
  window.Done();
  menu.Done();
  return choice;
}

}  // namespace qn

#include "shell/main_menu.h"

#include "data/names_record.h"
#include "ui/list.h"
#include "ui/window.h"

namespace qn {

MainChoice ShowMainMenu(App& app) {
  LIST menu(app.m, app.list);
  menu.Init();
  menu.SetColors(0x1F, 0x70);
  menu.Add("Reset Quenlor 6");
  menu.Add("Edit QN6 Parameters");
  menu.Add("Quenlor Full-Editor");
  menu.Add("Quit");

  FRAMEWINDOW window(app.kit);
  window.Init(51, 3, 78, 11, 0x19, 0x1F, 0x17, "Main Menu", 2);
  const int16_t choice = menu.Choose();
  window.Done();
  menu.Done();
  return static_cast<MainChoice>(choice);
}

void MainProgram(App& app) {
  LoadOrCreateNames(app.game);
  // The current text window is still StatusWindow's row: this wipes the banner.
  app.kit.ClearWindow();

  FRAMEWINDOW mainWindow(app.kit);
  mainWindow.Init(2, 2, 69, 20, 0x4C, 0x4F, 0x47, "Quenlor Utility System", 2);

  for (;;) {
    const MainChoice choice = ShowMainMenu(app);
    if (choice == MainChoice::Quit) break;
    // Escape shows the menu again. The three tools join here as they are built;
    // until then their items come straight back to the menu.
  }

  mainWindow.Done();
  Halt(0);
}

}  // namespace qn

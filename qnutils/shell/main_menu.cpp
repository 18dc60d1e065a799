#include "shell/main_menu.h"

#include "config/game_reset.h"
#include "config/names_editor.h"
#include "data/names_record.h"
#include "empire/empire_editor.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace qn {

MainChoice ShowMainMenu(App& app) {
  const int16_t choice = ShowMenu(app.kit, app.list,
                                  {"Reset Quenlor 6", "Edit QN6 Parameters", "Quenlor Full-Editor", "Quit"},
                                  kMainMenu);
  return static_cast<MainChoice>(choice);
}

void MainProgram(App& app) {
  // Nothing is read from or written to a game directory that another account could
  // have swapped (DosFiles::Problem): the error report says which folder is at fault.
  app.game.files.RequireUsable();
  LoadOrCreateNames(app.game);
  // The current text window is still StatusWindow's row: this wipes the banner.
  app.kit.ClearWindow();

  FRAMEWINDOW mainWindow(app.kit);
  Open(mainWindow, kMainWindow);

  for (;;) {
    const MainChoice choice = ShowMainMenu(app);
    if (choice == MainChoice::Quit) break;
    switch (choice) {
      case MainChoice::ResetGame: RunGameReset(app); break;
      case MainChoice::EditParameters: RunNamesEditor(app); break;
      case MainChoice::FullEditor: RunEmpireEditor(app); break;
      default: break;  // Escape shows the menu again
    }
  }

  mainWindow.Done();
  Halt(0);
}

}  // namespace qn

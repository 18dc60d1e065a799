#include "shell/main_menu.h"

#include <chrono>
#include <functional>
#include <string>

#include "config/game_reset.h"
#include "config/names_editor.h"
#include "data/names_record.h"
#include "empire/empire_editor.h"
#include "dosfs/change_note.h"
#include "dosfs/game_lock.h"
#include "ui/lock_wait.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace qn {

namespace {

// The writing tools keep the game to the sysop while they are open (dosfs/game_lock.h):
// no caller gets into the game meanwhile, and none is in it when they open. A tool the
// game is not free for is not opened; the status line says who has the game, and the
// main menu stays, so the sysop can still quit. A change a killed run left is finished
// first.
// `told` is whether the status line shows such a refusal, to be wiped once a tool opens.
void WithGameLock(App& app, const char* tool, bool& told, const std::function<void()>& run) {
  const dosfs::GameDir& game = app.game.files.Folder();
  dosfs::LockWait once;
  once.limit = std::chrono::milliseconds(0);
  const dosfs::GameLock lock = dosfs::GameLock::Take(game, dosfs::GameHolder::Sysop(tool), once);
  std::string refused = lock.Message();
  if (lock.held()) refused = dosfs::FinishUnfinishedChange(game).problem;
  if (!refused.empty()) {
    ShowOnStatusLine(app.m.console, " " + refused.substr(0, kScreenCols - 2));
    told = true;
    return;
  }
  if (told) ShowOnStatusLine(app.m.console, "");
  told = false;
  run();
}

}  // namespace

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

  bool told = false;
  for (;;) {
    const MainChoice choice = ShowMainMenu(app);
    if (choice == MainChoice::Quit) break;
    switch (choice) {
      case MainChoice::ResetGame: WithGameLock(app, "game reset", told, [&] { RunGameReset(app); }); break;
      case MainChoice::EditParameters: WithGameLock(app, "names editor", told, [&] { RunNamesEditor(app); }); break;
      case MainChoice::FullEditor: WithGameLock(app, "empire editor", told, [&] { RunEmpireEditor(app); }); break;
      default: break;  // Escape shows the menu again
    }
  }

  mainWindow.Done();
  Halt(0);
}

}  // namespace qn

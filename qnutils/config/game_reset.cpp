#include "config/game_reset.h"

#include "config/settings_editor.h"
#include "data/names_record.h"
#include "data/new_game.h"
#include "ui/menu.h"
#include "ui/yes_no.h"

namespace qn {

void RunGameReset(App& app) {
  Console& con = app.m.console;
  FRAMEWINDOW window(app.kit);
  Open(window, kResetWindow);

  con.Write("Reset Quenlor 6? [y/N]");
  const char answer = ReadYesNo(con, /*enterMeansNo=*/false);
  con.Write(answer);
  con.WriteLn();

  if (answer == 'Y') {
    bool resetFlag = false;
    // The settings editor starts from the file: unsaved edits of this run are dropped.
    LoadOrCreateNames(app.game);
    RunSettingsEditor(app, resetFlag);
    if (resetFlag) {
      CreateNewGame(app.game);
      con.WriteLn("Quenlor 6 has been reset!");
    }
  }
  window.Done();
}

}  // namespace qn

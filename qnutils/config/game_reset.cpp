#include "config/game_reset.h"

#include <string>

#include "config/names_changes.h"
#include "config/settings_editor.h"
#include "data/backups.h"
#include "data/change_log.h"
#include "data/names_record.h"
#include "data/new_game.h"
#include "ui/lock_wait.h"
#include "ui/menu.h"
#include "ui/yes_no.h"

namespace qn {

std::string ResetWithBackup(GameState& game, std::string_view tool, int* logCode) {
  // The lock from before the backup is read until the new game is in place: the backup
  // is the very game the reset replaced.
  const DosFiles::WriteLock lock(game.files);
  const NamesRecord before = game.savedNames;
  const std::string backup = MakeBackup(game.files, game.clock(), "reset", game.backupsToKeep);
  CreateNewGame(game);
  game.savedNames = game.names;
  std::vector<std::string> changes = {"new game" + (backup.empty() ? std::string(" (no backup kept)")
                                                                   : " (the old game kept in " + backup + ")")};
  for (std::string& change : NamesChanges(before, game.names)) changes.push_back(std::move(change));
  const int code = LogChanges(game.files, game.clock(), tool, changes);
  if (logCode != nullptr) *logCode = code;
  return backup;
}

void RunGameReset(App& app) {
  Console& con = app.m.console;
  FRAMEWINDOW window(app.kit);
  Open(window, kResetWindow);

  con.Write("Reset Quenlor 6? [y/N]");
  const char answer = ReadYesNo(con, /*enterMeansNo=*/false);
  con.Write(answer);
  con.WriteLn();

  std::string backup;
  if (answer == 'Y') {
    bool resetFlag = false;
    // The settings editor starts from the file: unsaved edits of this run are dropped.
    LoadOrCreateNames(app.game);
    RunSettingsEditor(app, resetFlag);
    if (resetFlag) {
      backup = ResetWithBackup(app.game, "reset");  // a log it could not write stops nothing
      con.WriteLn("Quenlor 6 has been reset!");
    }
  }
  window.Done();
  // The reset window is gone at once: where the old game went stays on the status line.
  if (!backup.empty()) ShowOnStatusLine(con, " The old game is in " + backup);
}

}  // namespace qn

// qnutils reset --yes [--set KEY=VALUE ...]: the interactive reset, without the screens.
#include <cstdlib>

#include "cli/assignments.h"
#include "cli/commands.h"
#include "cli/game_hold.h"
#include "data/game_state.h"
#include "data/names_record.h"
#include "config/game_reset.h"
#include "data/backups.h"

namespace qn {

int ResetCommand(Command& c) {
  bool yes = false;
  std::vector<Assignment> changes;
  for (std::size_t i = 0; i < c.args.size(); ++i) {
    const std::string& a = c.args[i];
    if (a == "--yes") {
      yes = true;
    } else if (a == "--set" && i + 1 < c.args.size()) {
      std::string error;
      const auto change = ParseAssignment(c.args[++i], error);
      if (!change) return c.Usage(error);
      changes.push_back(*change);
    } else {
      return c.Usage("unexpected \"" + a + "\"");
    }
  }
  if (!yes) return c.Usage("a reset erases the game; give --yes to go ahead");
  if (const int code = TakeGameLock(c); code != kCommandOk) return code;

  GameState game{c.GameFiles()};
  game.clock = c.clock;
  game.backupsToKeep = BackupsToKeep(std::getenv("QNUTILS_BACKUPS"));
  const DosFiles::WriteLock lock(game.files);  // the names read again are the names written
  StartGameClock(game, c.clock());
  // As the interactive reset: the names file read again (made when missing), the
  // settings editor's changes, then the backup and the new game's files.
  LoadOrCreateNames(game);
  for (const Assignment& change : changes) Apply(change, game.names);
  int logCode = 0;
  const std::string backup = ResetWithBackup(game, "reset --yes", &logCode);
  if (c.verbose) {
    c.out << "Quenlor 6 has been reset!\n";
    c.out << (backup.empty() ? "No backup was kept (QNUTILS_BACKUPS=0).\n" : "The old game is in " + backup + "\n");
  }
  return c.LogFailure(logCode);
}

}  // namespace qn

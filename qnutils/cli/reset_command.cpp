// qnutils reset --yes [--set KEY=VALUE ...]: the interactive reset, without the screens.
#include "cli/assignments.h"
#include "cli/commands.h"
#include "cli/game_hold.h"
#include "data/game_state.h"
#include "data/names_record.h"
#include "data/new_game.h"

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
  const DosFiles::WriteLock lock(game.files);  // the names read again are the names written
  StartGameClock(game, c.clock());
  // As the interactive reset: the names file read again (made when missing), the
  // settings editor's changes, then the new game's files.
  LoadOrCreateNames(game);
  for (const Assignment& change : changes) Apply(change, game.names);
  CreateNewGame(game);
  c.out << "Quenlor 6 has been reset!\n";
  return kCommandOk;
}

}  // namespace qn

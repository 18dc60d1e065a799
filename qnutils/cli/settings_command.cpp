// qnutils settings and qnutils set KEY=VALUE ...: the names record from the command line.
#include "cli/assignments.h"
#include "cli/commands.h"
#include "cli/game_hold.h"
#include "cli/game_files.h"
#include "config/names_changes.h"
#include "data/change_log.h"
#include "data/game_state.h"
#include "data/names_record.h"

namespace qn {

int SettingsCommand(Command& c) {
  if (!c.args.empty()) return c.Usage("unexpected \"" + c.args.front() + "\"");
  if (const int code = RefuseUnfinishedChange(c); code != kCommandOk) return code;
  std::string error;
  const auto names = ReadNames(c.GameFiles(), false, error);
  if (!names) return c.Fail(error);
  for (const auto& [key, value] : SettingsLines(*names)) c.out << key << '=' << value << '\n';
  return kCommandOk;
}

int SetCommand(Command& c) {
  if (c.args.empty()) return c.Usage("nothing to set");
  std::vector<Assignment> changes;
  for (const std::string& a : c.args) {
    std::string error;
    const auto change = ParseAssignment(a, error);
    if (!change) return c.Usage(error);
    changes.push_back(*change);
  }
  if (const int code = TakeGameLock(c); code != kCommandOk) return code;
  GameState game{c.GameFiles()};
  // From the read to the rewrite: a change of another run at the same time is read
  // before this one is made, or made after it is saved, never lost between.
  const DosFiles::WriteLock lock(game.files);
  std::string error;
  const auto names = ReadNames(game.files, true, error);
  if (!names) return c.Fail(error);
  game.names = *names;
  for (const Assignment& change : changes) Apply(change, game.names);
  SaveNamesRecord(game);  // once, with every change
  const std::vector<std::string> changed = NamesChanges(*names, game.names);
  if (c.verbose) {
    for (const std::string& line : changed) c.out << line << '\n';
    if (changed.empty()) c.out << "nothing changed\n";
  }
  return c.LogFailure(LogChanges(game.files, c.clock(), "set", changed));
}

}  // namespace qn

// qnutils hold [--wait SECONDS] -- COMMAND [ARG...]: a command of the sysop's (a script, a
// timed event, qnutils itself) run with the game lock held, so that no caller gets into
// the game while it runs. The command inherits the locked descriptor (QN_GAME_LOCK_FD):
// QNUTILS and KVDOOR runs it starts use that lock instead of waiting for their own.
#include <vector>

#include "cli/child_command.h"
#include "cli/commands.h"
#include "cli/game_hold.h"
#include "data/change_log.h"

namespace qn {

int HoldCommand(Command& c) {
  std::vector<std::string> command = c.args;
  if (!command.empty() && command.front() == "--") command.erase(command.begin());
  if (command.empty()) return c.Usage("no command to run");
  if (command.front().starts_with("-") && c.args.front() != "--") {
    return c.Usage("unexpected \"" + command.front() + "\"; put -- before the command");
  }
  if (const int code = TakeGameLock(c); code != kCommandOk) return code;
  c.gameLock.PassOn();
  c.out.flush();
  c.err.flush();
  std::string error;
  const int code = RunCommand(command, error);
  if (code < 0) return c.Fail(error);
  // The lock is given back once the command has ended, not before.
  // Who held the game for what: the command's own changes are logged by it, where it is
  // QNUTILS; a script's are not, so its run is.
  std::string ran;
  for (const std::string& arg : command) ran += (ran.empty() ? "" : " ") + LoggedText(arg);
  DosFiles files = c.GameFiles();
  const int logCode = LogChange(files, c.clock(), "hold", "ran " + ran + " (exit code " + std::to_string(code) + ")");
  if (logCode != 0) (void)c.LogFailure(logCode);
  return code;
}

}  // namespace qn

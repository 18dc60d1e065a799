// What every subcommand gets, and the subcommands themselves.
#pragma once

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "dosfs/folder_lock.h"
#include "dosfs/game_lock.h"
#include "platform/clock.h"
#include "platform/dos_file.h"

namespace qn {

struct Command {
  std::string name;               // "reset", "settings", ...
  std::vector<std::string> args;  // the arguments after the common options were taken out
  std::filesystem::path dir;      // the game directory (-C), the current one by default
  std::ostream& out;
  std::ostream& err;
  ClockSource clock;
  bool outIsTerminal = false;  // see CommandOutput
  // -v: a command that changes the game says what it did. Without it a success prints
  // nothing on standard output, so a timed event that succeeds mails nobody.
  bool verbose = false;
  // How a writer waits for the game directory's lock: says so on `err`, gives up after
  // its limit, or at once when a signal came.
  dosfs::LockWait lockWait = {};
  // The game lock a writing subcommand holds for its run (cli/game_hold.h), and how long
  // it waits for it (--wait SECONDS; at once by default).
  dosfs::GameLock gameLock = {};
  std::chrono::milliseconds gameWait{0};

  // The game directory's files, with this command's lock wait.
  DosFiles GameFiles() const {
    DosFiles files(dir);
    files.lockWait = lockWait;
    return files;
  }

  // A usage error: the message and where to read more, exit code 2.
  int Usage(std::string_view message) const;
  // A failure: one message, exit code 1.
  int Fail(std::string_view message) const;
  // The end of a change that was made: exit code 0, with one line on `err` when its
  // change log line could not be written (LogChanges gave `code`), so that a timed job's
  // missing record is noticed. The change itself is made: no failure is reported.
  int LogFailure(int code) const;
};

// How long a writer waits for the game directory's lock: QNUTILS_LOCK_WAIT seconds
// (0 to 3600) where set to such a number, else ten seconds.
std::chrono::milliseconds LockWaitLimit(const char* setting);

int ResetCommand(Command& c);
int SettingsCommand(Command& c);
int SetCommand(Command& c);
int CheckCommand(Command& c);
int EmpiresCommand(Command& c);
int BulletinCommand(Command& c);
int BackupsCommand(Command& c);
int RestoreCommand(Command& c);
int LogCommand(Command& c);
int HoldCommand(Command& c);

}  // namespace qn

#include "shell/interactive.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/app.h"
#include "cli/commands.h"
#include "data/backups.h"
#include "platform/machine.h"
#include "shell/main_menu.h"
#include "terminal/real_terminal.h"
#include "ui/exit_handling.h"

namespace qn {

// The interactive utility on the game directory `dir`, in the terminal it was started in.
int RunInteractive(const std::filesystem::path& dir) {
  // The window title shows which game this is.
  std::error_code noDirectory;
  std::string gameDirectory = std::filesystem::absolute(dir, noDirectory).lexically_normal().string();
  if (gameDirectory.size() > 1 && gameDirectory.back() == '/') gameDirectory.pop_back();  // "." gives "/.../"
  std::string error;
  auto terminal = qn::RealTerminal::Open(error, gameDirectory);
  if (!terminal) {
    std::fprintf(stderr, "qnutils: %s\n", error.c_str());
    return 1;
  }

  int code = 255;
  std::string endNote;
  try {
    qn::Machine machine(*terminal);
    // The first handler installed runs last: the terminal is given back after
    // WindowExit has shown any error report and closed the windows.
    machine.runtime.exitProc = [&] { terminal->Restore(); };
    qn::App app(machine, qn::DosFiles(dir));
    app.game.files.lockWait.limit = qn::LockWaitLimit(std::getenv("QNUTILS_LOCK_WAIT"));
    app.game.backupsToKeep = qn::BackupsToKeep(std::getenv("QNUTILS_BACKUPS"));
    code = qn::RunProgram(machine, [&] { qn::MainProgram(app); });
    endNote = machine.runtime.endNote;
  } catch (const qn::ProgramHalt& halt) {
    // A signal while the exit handling itself waited for a key.
    code = halt.code & 0xFF;
  } catch (const std::exception& e) {
    terminal->Restore();
    std::fprintf(stderr, "qnutils: internal error: %s\n", e.what());
  }
  terminal->Restore();
  // The windows are gone with the screen: a stop or an error report leaves its reason
  // where the sysop's shell is.
  if (!endNote.empty()) std::fprintf(stderr, "qnutils: %s\n", endNote.c_str());
  return code;
}

}  // namespace qn


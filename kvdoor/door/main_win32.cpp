// kvdoor-door.exe: the door command of a Windows BBS for the game. Arguments come in as
// wide strings and are UTF-8 inside, as on Unix.
#include <windows.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "door_options.h"
#include "door_run.h"
#include "door_win32.h"

namespace {

std::atomic<bool> gDoorEnded{false};

// Ctrl-C and Ctrl-Break as the Unix door takes SIGINT; the console closed, a logoff and
// a shutdown as it takes a hang-up. Windows ends the process once the handler returns
// from those, so the handler waits (at most the few seconds Windows allows) for the
// door to have ended the game and let go of the lock.
BOOL WINAPI Stop(DWORD event) {
  qn::door::gStopRequested = true;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    for (int waited = 0; !gDoorEnded && waited < 4500; waited += 50) ::Sleep(50);
  }
  return TRUE;
}

// The program's own path, for KVDOOR installed beside it.
std::string Self() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      return qn::door::win32::Utf8(path);
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(qn::door::win32::Utf8(argv[i]));
  const qn::door::ParsedOptions parsed = qn::door::ParseDoorOptions(args);
  if (const std::optional<int> code = qn::door::Answered(parsed)) return *code;
  ::SetConsoleCtrlHandler(Stop, TRUE);
  const int code = qn::door::RunDoor(parsed.options, Self());
  gDoorEnded = true;
  return code;
}

#include "terminal/terminal_signals_win32.h"

#include <cstdlib>

namespace qn::terminal_signals {

namespace {

// Everything the handler thread and the crash filter touch, fixed at Install.
struct Record {
  volatile LONG installed = 0;
  volatile LONG halt = 0;
  volatile LONG restored = 0;  // the console was given back (once is enough)
  HANDLE wake = nullptr;
  SavedConsole saved;
  LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
  bool atExitRegistered = false;
};

Record g;  // see the header: the one record the handler thread can reach

// Gives the console back as it was. Each call does what it can: the console may be going
// away (a closed window), and then there is nothing left to give back.
void GiveBack() {
  if (InterlockedExchange(&g.restored, 1) != 0) return;
  const SavedConsole& s = g.saved;
  if (s.screen != s.output) {
    // The program's own screen buffer goes, and with the old one its text and cursor return.
    SetConsoleActiveScreenBuffer(s.output);
  }
  if (s.haveCursor) SetConsoleCursorInfo(s.output, &s.cursor);
  // Keys typed ahead must not reach the command line the sysop returns to.
  FlushConsoleInputBuffer(s.input);
  if (s.haveInputMode) SetConsoleMode(s.input, s.inputMode);
  if (s.haveOutputMode) SetConsoleMode(s.output, s.outputMode);
  if (s.inputCodePage != 0) SetConsoleCP(s.inputCodePage);
  if (s.outputCodePage != 0) SetConsoleOutputCP(s.outputCodePage);
  if (s.haveTitle) SetConsoleTitleW(s.title.c_str());
}

void EmergencyRestore() {
  if (g.installed) GiveBack();
}

BOOL WINAPI OnControl(DWORD type) {
  if (!g.installed) return FALSE;
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (InterlockedCompareExchange(&g.halt, kInterrupt, 0) != 0) {
        // The program did not act on the first one: give the console back and let the
        // next handler (Windows's own, which ends the process) have this one.
        EmergencyRestore();
        return FALSE;
      }
      SetEvent(g.wake);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // A hang-up wins over an interrupt not yet taken: the empire editor saves on it.
      InterlockedExchange(&g.halt, kHangUp);
      SetEvent(g.wake);
      // Returning would end the process at once; the program ends it itself when it has
      // saved, or Windows does when its time-out runs out.
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
  EmergencyRestore();
  return g.previousFilter != nullptr ? g.previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

bool Install(const SavedConsole& saved) {
  if (g.installed) return false;
  g.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (g.wake == nullptr) return false;
  g.saved = saved;
  g.halt = 0;
  g.restored = 0;
  if (!SetConsoleCtrlHandler(OnControl, TRUE)) {
    CloseHandle(g.wake);
    g.wake = nullptr;
    return false;
  }
  g.previousFilter = SetUnhandledExceptionFilter(OnCrash);
  g.installed = 1;
  if (!g.atExitRegistered) {
    // A path that calls exit() without giving the console back still leaves it usable.
    std::atexit([] { EmergencyRestore(); });
    g.atExitRegistered = true;
  }
  return true;
}

void Uninstall() {
  if (!g.installed) return;
  GiveBack();
  SetUnhandledExceptionFilter(g.previousFilter);
  SetConsoleCtrlHandler(OnControl, FALSE);
  g.installed = 0;
  CloseHandle(g.wake);
  g.wake = nullptr;
}

HANDLE WakeEvent() { return g.installed ? g.wake : nullptr; }

int TakeHalt() { return static_cast<int>(InterlockedExchange(&g.halt, 0)); }

}  // namespace qn::terminal_signals

// The Windows console's control events, turned into flags the console terminal reads when
// it waits for a key (as the Unix signals are, terminal/terminal_signals.h), plus the
// console's state as it was, given back on every way out: the normal end, a second
// Ctrl-C, a crash, and exit() from anywhere.
//
// Windows calls the control handler on a thread of its own, so, as on Unix, this is the
// one process-wide record in the program, written by Install and Uninstall only.
//
//   CTRL_C_EVENT, CTRL_BREAK_EVENT    the interrupt (SIGINT's number): the terminal ends
//                                     the program through its normal exit path. A second
//                                     one before that happened gives the console back
//                                     and lets Windows end the process.
//   CTRL_CLOSE_EVENT,                 a hang-up (SIGHUP's number, as on Unix, so the
//   CTRL_LOGOFF_EVENT,                empire editor saves first and the exit code is the
//   CTRL_SHUTDOWN_EVENT               same). Windows ends the process as soon as the
//                                     handler returns, so the handler waits for the
//                                     program to end by itself; Windows ends it anyway
//                                     after its time-out (a few seconds; 5 by default).
//                                     Windows's documentation says that only services get
//                                     the logoff and shutdown events, interactive programs
//                                     being ended before them (and that a program loading
//                                     user32.dll or gdi32.dll never gets them, which this
//                                     one does not): what reaches the sysop's window at
//                                     logoff is its closing. All three are taken alike.
//   an unhandled exception (a crash)  the console given back, then Windows's own handling.
// Every flag also sets an event, so a wait on WakeEvent() beside the console returns at once.
#pragma once

#include <windows.h>

#include <csignal>
#include <string>

namespace qn::terminal_signals {

// The signal numbers the program's halts carry, as on Unix: SIGHUP, which Windows's C
// library lacks, is numbered by dosfs/posix_win32.h (part of every Windows compile), where
// the empire editor's check of a hang-up reads it too.
inline constexpr int kInterrupt = SIGINT;
inline constexpr int kHangUp = SIGHUP;

// What the program changes of the console, as it was before.
struct SavedConsole {
  HANDLE input = INVALID_HANDLE_VALUE;   // CONIN$
  HANDLE output = INVALID_HANDLE_VALUE;  // CONOUT$: the screen buffer that was active
  HANDLE screen = INVALID_HANDLE_VALUE;  // the program's own screen buffer, or the same as output
  DWORD inputMode = 0, outputMode = 0;
  bool haveInputMode = false, haveOutputMode = false;
  UINT inputCodePage = 0, outputCodePage = 0;
  CONSOLE_CURSOR_INFO cursor{};
  bool haveCursor = false;
  std::wstring title;
  bool haveTitle = false;
};

// Takes over the control events for the console `saved` describes (its handles stay the
// caller's). False when a console terminal already holds them or the wake-up event cannot
// be made.
bool Install(const SavedConsole& saved);
// Gives the console back as `saved` says (Install's), and puts back the handlers found by
// Install. Does nothing when not installed.
void Uninstall();

// Set when a flag is set (an auto-reset event); nullptr when not installed.
HANDLE WakeEvent();

// The pending halt (kInterrupt or kHangUp, 0 when none); cleared by taking it.
int TakeHalt();

}  // namespace qn::terminal_signals

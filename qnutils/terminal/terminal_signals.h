// The signals that concern the terminal, turned into flags the terminal reads when it
// waits for a key, plus an emergency restore for endings that never reach the program's
// exit path.
//
// Signal handlers can only reach state that lives outside any object, so this is the one
// process-wide record in the program. It is written by Install and Uninstall only, and
// one terminal at a time owns it.
//
//   SIGINT, SIGTERM, SIGHUP, SIGQUIT   flag; the terminal ends the program through its normal
//                                      exit path. A second one before that happened (a
//                                      program that no longer reads keys) restores the
//                                      terminal and takes the default action.
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL,   restore the terminal at once, then the default action.
//   SIGABRT
//   SIGTSTP                            restore the terminal, stop; on resume flag a resume.
//   SIGCONT                            flag a resume (raw mode and screen must be set up again).
//   SIGWINCH                           flag a resize.
// Every flag also writes a byte to a pipe, so a poll() on wakeFd() returns at once.
#pragma once

#include <string_view>
#include <termios.h>

namespace qn::terminal_signals {

// Takes over the signals for the terminal on `ttyFd`: `cooked` is its mode to give back,
// `leave` the bytes that reset its screen. False when a terminal already holds them or
// the wake-up pipe cannot be made.
bool Install(int ttyFd, const termios& cooked, std::string_view leave);
// Replaces the bytes that reset the terminal's screen (false when not installed or too
// long); a signal arriving meanwhile waits until they are whole.
bool SetLeave(std::string_view leave);
// Puts back the handlers found by Install and closes the pipe. Does nothing when not installed.
void Uninstall();

// The read end of the wake-up pipe, to poll beside the terminal; -1 when not installed.
int WakeFd();
// Empties the pipe after poll() reported it readable.
void DrainWake();

// The pending terminating signal (0 when none); cleared by taking it.
int TakeHalt();
bool TakeResize();
bool TakeResume();

}  // namespace qn::terminal_signals

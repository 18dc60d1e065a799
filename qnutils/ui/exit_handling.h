// The program's end: WindowExit closes the windows on every end, and after a run-time
// error first shows the error report and waits for a key.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "ui/window.h"

namespace qn {

// Four upper-case hexadecimal digits, most significant first.
std::string HexWord(uint16_t value);

// The report's message for a run-time error number ("Unknown error." for any other).
std::string_view ErrorMessage(int code);

// Where the error report stands: its text area, 40 columns by 10 rows, with no frame.
inline constexpr int kReportLeft = 20, kReportTop = 5, kReportRight = 59, kReportBottom = 14;

// Shows the error report window over everything, waits for a key, closes it, and then
// clears the error address and sets the exit code to 255.
void ErrorReport(WindowKit& kit, int16_t& exitCode, ErrorAddress& errorAddr);

// Runs in the run-time's exit chain as the program ends: closes StatusWindow, shows
// the report after a run-time error, closes every window left open (all but exit code
// 32767, which leaves them on the screen) and passes the chain on.
void WindowExit(WindowKit& kit);

// Puts WindowExit in front of the run-time's exit chain; done by the kit's start-up.
void InstallWindowExit(WindowKit& kit);

// The program's frame: runs the body, records how it ended (a run-time error, an
// explicit halt or a normal return) with the line to tell the sysop afterwards in the
// run-time's endNote, runs the exit chain and returns the process exit code. Any other exception also runs the exit chain first and is then thrown on.
int RunProgram(Machine& m, const std::function<void()>& body);

}  // namespace qn

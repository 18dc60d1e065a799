// Running a command of the sysop's (`qnutils hold`) and waiting for it to end.
#pragma once

#include <string>
#include <vector>

namespace qn {

// As a shell says a command could not be found or run.
inline constexpr int kCannotRun = 127;

// Runs `command` (found along PATH) with this program's standard files and environment,
// and inherited descriptors, and waits for it. Its exit code (128 + the signal's number
// when a signal ended it, kCannotRun when it could not be run); -1 and `error` when it
// could not be started or was lost.
int RunCommand(std::vector<std::string> command, std::string& error);

}  // namespace qn

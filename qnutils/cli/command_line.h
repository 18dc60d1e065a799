// qnutils with arguments: the maintenance subcommands for scripts, timed events and web
// pages, with no terminal. Without arguments qnutils is the interactive program.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace qn {

// Exit codes of the subcommands.
inline constexpr int kCommandOk = 0;
inline constexpr int kCommandFailed = 1;  // one message on standard error says why
inline constexpr int kCommandUsage = 2;   // a usage error: nothing was done

// Runs the subcommand that `args` names (args[0] is the first argument after the
// program's name). The clock gives the current game day for the files a reset writes.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const ClockSource& clock = LocalNow);

}  // namespace qn

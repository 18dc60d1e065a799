// qnutils with arguments: the maintenance subcommands for scripts, timed events and web
// pages, with no terminal. Without a subcommand qnutils is the interactive program.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace qn {

// Exit codes of the subcommands.
inline constexpr int kCommandOk = 0;
inline constexpr int kCommandFailed = 1;  // one message on standard error says why
inline constexpr int kCommandUsage = 2;   // a usage error: nothing was done

// Where the subcommands write.
struct CommandOutput {
  std::ostream& out;
  std::ostream& err;
  // Standard output is a terminal: what is for a person there (a bulletin) is shown in the
  // terminal's character set, where a file or a pipe gets the bytes a BBS reads.
  bool outIsTerminal = false;
};

// The interactive program on the game directory `dir`; its exit code.
using InteractiveProgram = std::function<int(const std::filesystem::path& dir)>;

// Runs the subcommand that `args` names (args[0] is the first argument after the
// program's name), or, when they name none (nothing, or -C DIR alone), `interactive`. The
// clock gives the current game day for the files a reset writes.
int RunCommandLine(const std::vector<std::string>& args, const CommandOutput& output,
                   const InteractiveProgram& interactive, const ClockSource& clock = LocalNow);

}  // namespace qn

// QNUTILS: the interactive utility on the game files in the current directory (or the one
// -C names); with a subcommand, one of the maintenance subcommands.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "shell/interactive.h"

int main(int argc, char** argv) {
  // Without a subcommand (no arguments, or -C DIR alone) the interactive utility; with
  // one, a maintenance subcommand, no terminal needed.
  const qn::CommandOutput output{std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1};
  return qn::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), output, qn::RunInteractive);
}

// The interactive utility, as the program's main() starts it when no subcommand is given.
#pragma once

#include <filesystem>

namespace qn {

// The interactive utility on the game directory `dir`, in the terminal it was started in;
// the program's exit code.
int RunInteractive(const std::filesystem::path& dir);

}  // namespace qn

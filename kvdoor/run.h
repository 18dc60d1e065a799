// KVDOOR's command line and the order of one run.
#pragma once

#include <string>
#include <vector>

namespace qn::kvdoor {

struct Messages;

// One run in the current directory (the game directory), with the arguments
// after the program name. Returns the exit code; everything said is in `out`.
int Run(const std::vector<std::string>& args, Messages& out);

}  // namespace qn::kvdoor

// KVDOOR's command line and the order of one run.
#pragma once

#include <string>
#include <vector>

namespace qn::kvdoor {

struct Messages;
struct DoorValues;

// One run in the current directory (the game directory), with the arguments
// after the program name. Returns the exit code; everything said is in `out`.
int Run(const std::vector<std::string>& args, Messages& out);

// What `kvdoor -f SETUP-FILE` would write, read without writing anything or taking the
// game lock: the door program names its caller and bounds the game with it before it
// lets anyone in. False when the conversion would fail (KVDOOR's own run says why).
bool ReadCaller(const std::string& setupName, DoorValues& door);

}  // namespace qn::kvdoor

// One caller's way through the door: the game lock, KVDOOR, then the game, bounded.
#pragma once

#include <atomic>

#include "door_options.h"

namespace qn::door {

inline constexpr int kCannotStartCode = 1;
inline constexpr int kUsageCode = 2;
inline constexpr int kInUseCode = 75;  // EX_TEMPFAIL: the BBS may offer the door again

// Set by the door's handlers of SIGHUP, SIGTERM and SIGINT: the caller left or the BBS
// ends the door, so the game is ended too, and the lock let go once it has.
extern std::atomic<bool> gStopRequested;

// The run; returns the exit code. `self` is the door program's own path, for KVDOOR beside it.
int RunDoor(const DoorOptions& options, const std::string& self);

// KVDOOR: $KVDOOR when set, else kvdoor beside the door program (`self`, the program's
// own path), else kvdoor from PATH. A prefix not on the BBS's PATH is the usual case.
std::string FindKvdoor(const std::string& self);

}  // namespace qn::door

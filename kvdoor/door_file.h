// DOORFILE.KV: seven CR LF lines that the game reads.
#pragma once

#include <string>

#include "door_values.h"

namespace qn::kvdoor {

// The file's bytes. A baud rate of 0 means a local caller, whatever port
// the conversion found, so the COM port is written as 0 then.
std::string FormatDoorFile(const DoorValues& door);

enum class DoorFileResult {
  kWritten,
  kCannotCreate,  // the file could not be created or replaced
  kWriteFailed,   // created, but not every byte reached the disk
};

// Writes the door file in `directory` beside itself and moves it into place
// only once it is whole: a failed write leaves the previous file untouched.
// An existing DOORFILE.KV (in any letter case, which it keeps) that this
// process may not write to, or a folder of that name, cannot be replaced.
// Every write of the door file goes through here.
DoorFileResult WriteDoorFile(const DoorValues& door, const std::string& directory = ".");

}  // namespace qn::kvdoor

// DOORFILE.KV: seven CR LF lines that the game reads.
#pragma once

#include <string>

#include "door_values.h"
#include "file_rewrite.h"

namespace qn::kvdoor {

// The file's bytes. A baud rate of 0 means a local caller, whatever port
// the conversion found, so the COM port is written as 0 then.
std::string FormatDoorFile(const DoorValues& door);

// Writes the door file in `directory` the way RewriteWholeFile replaces a
// file: beside it and renamed, or in place where that would change the file
// for others. An existing DOORFILE.KV (in any letter case, which it keeps) stays the game's file
// with its owner, group, mode and links. One that this process may not
// write to, or a folder of that name, cannot be replaced.
// Every write of the door file goes through here. 0 when written, else the
// system's reason.
int WriteDoorFile(const DoorValues& door, const std::string& directory = ".");

}  // namespace qn::kvdoor

// The two BBS packages read directly: PCBoard's 128-byte door record and
// GT's user file. The second command-line argument is the caller's COM port.
#pragma once

#include <optional>
#include <string>

#include "door_values.h"

namespace qn::kvdoor {

struct Messages;

inline constexpr std::size_t kPcboardRecordSize = 128;

// comArgument: the second argument, or nothing when it is missing.
RunEnd ConvertPcboard(const std::string& path, const std::optional<std::string>& comArgument, DoorValues& door,
                      Messages& out);
RunEnd ConvertGtUser(const std::string& path, const std::optional<std::string>& comArgument, DoorValues& door,
                     Messages& out);

// Fills the door values from a whole PCBoard record.
void ReadPcboardRecord(const std::string& record, DoorValues& door);

}  // namespace qn::kvdoor

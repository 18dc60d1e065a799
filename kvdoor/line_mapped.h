// The line-mapped conversion: values taken from numbered lines of any text
// door file, as the setup file maps them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "door_values.h"

namespace qn::kvdoor {

class DosTextFile;
struct Messages;
struct SetupValues;

// The texts of the given lines (numbered from 1), each as a fresh fetch from
// the start of the file would give it: lines are read in pieces, a number
// beyond the last piece gives the last one (empty for an empty file), and the
// text is trimmed. Reads the file once, and no further than the highest
// number asked for.
std::vector<std::string> FetchLines(DosTextFile& file, const std::vector<int32_t>& numbers);

// `setupName`: the setup file the values came from, for the sysop's reasons.
RunEnd ConvertLineMapped(const std::string& setupName, const SetupValues& setup, DoorValues& door, Messages& out);

}  // namespace qn::kvdoor

// KVDOOR's chief header: the door values one conversion produces, and the
// names and limits that every part of the converter shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qn::kvdoor {

// The caller as the game sees it. Every conversion fills what it finds and
// leaves the rest at the defaults below.
struct DoorValues {
  std::string userName;        // at most kMaxUserName bytes, no line end (DoorText)
  int32_t ansi = -1;           // 1 = yes, 0 = no, -1 = unknown
  int32_t ibmCharacters = -1;  // 1 = yes, 0 = no, -1 = unknown
  int32_t pageLength = 0;      // screen height, 0 = unknown
  int32_t baudRate = 2400;     // 0 = local
  int32_t comPort = 0;         // 0 = local
  int32_t minutesLeft = -1;    // -1 = no limit
};

// The values every run starts from once the setup file has been read.
inline DoorValues DefaultDoorValues() { return DoorValues{}; }

// The game keeps the name in a 256-byte string.
inline constexpr std::size_t kMaxUserName = 255;

// The BBS-side texts were read into 256-byte buffers by a reader that stops
// two bytes short of the end: that is the length of one piece of a line.
inline constexpr std::size_t kLinePiece = 254;

inline constexpr const char* kSetupFileName = "SETUP.KV";
inline constexpr const char* kDoorFileName = "DOORFILE.KV";

// How a step of the run ended: nothing means "go on", a value ends the run
// with that exit code (the step has printed its messages).
using RunEnd = std::optional<int>;

}  // namespace qn::kvdoor

// What the caller reads on the door's way out.
#pragma once

#include <chrono>
#include <string>

namespace qn::door {

inline constexpr const char* kInUse = "The game is in use by another caller. Please try again in a few minutes.";
inline constexpr const char* kMaintained = "The sysop is maintaining the game. Please try again in a few minutes.";
inline constexpr const char* kCannotStart = "The game cannot start now. The sysop has been told.";

// How long a message stays before the BBS draws its menu over it, unless a key comes first.
inline constexpr std::chrono::seconds kReadingTime{8};

// Writes `line` with CR LF (the caller's terminal may want both), then waits for a key
// on standard input, at most `reading`: a BBS redraws its menu within milliseconds of
// the door's end. Standard input at its end (a caller who hung up, /dev/null) ends
// the wait at once.
void Tell(const std::string& line, std::chrono::milliseconds reading = kReadingTime);

// Writes `text` as it is to the caller (KVDOOR's lines with -v).
void Show(const std::string& text);

}  // namespace qn::door

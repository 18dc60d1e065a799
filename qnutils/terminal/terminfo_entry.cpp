// The one flag read from a compiled terminfo entry, apart from finding the entry
// (terminal/terminfo.cpp), so it is the same code on every system.
#include <cstdint>
#include <string_view>

#include "terminal/terminfo.h"

namespace qn {

TerminfoBce BceOfCompiledEntry(std::string_view entry) {
  // term(5): six little-endian 16-bit numbers (magic, size of the names, count of the
  // flags, ...), the names, then one byte a flag in the standard order, bce the 29th.
  constexpr std::size_t kHeader = 12, kBce = 28;
  constexpr int kMagic = 0432, kMagic32BitNumbers = 01036;
  if (entry.size() < kHeader) return std::nullopt;
  const auto u16 = [&](std::size_t at) {
    return static_cast<int>(static_cast<uint8_t>(entry[at]) | (static_cast<uint8_t>(entry[at + 1]) << 8));
  };
  const int magic = u16(0), names = u16(2), flags = u16(4);
  if ((magic != kMagic && magic != kMagic32BitNumbers) || names > 0x7FFF || flags > 0x7FFF) return std::nullopt;
  if (kHeader + static_cast<std::size_t>(names + flags) > entry.size()) return std::nullopt;
  // An entry with fewer flags has none of the later ones; a cancelled flag is stored as -2.
  return static_cast<std::size_t>(flags) > kBce && entry[kHeader + static_cast<std::size_t>(names) + kBce] == 1;
}

}  // namespace qn

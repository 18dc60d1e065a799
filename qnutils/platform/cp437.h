// Code page 437, the program's character set, and its Unicode glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qn {

// The glyph shown for a CP437 byte: 0x00 as a space, 0x01..0x1F and 0x7F as the PC's
// pictures (☺, ♥, ⌂ ...), 0xFF as a no-break space.
char32_t Cp437ToUnicode(uint8_t byte);
// The UTF-8 bytes of that glyph.
std::string_view Cp437ToUtf8(uint8_t byte);
// The CP437 byte of a typed Unicode character, if it has one. Control characters map to
// themselves, so the program still sees Enter, Escape and Backspace as their codes.
std::optional<uint8_t> UnicodeToCp437(char32_t cp);
// A whole CP437 text as UTF-8.
std::string Cp437TextToUtf8(std::string_view text);

}  // namespace qn

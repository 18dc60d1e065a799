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
// themselves, so the program still sees Enter, Escape and Backspace as their codes; the
// pictures of 0x01..0x1F have none, and ⌂ is 0x7F.
std::optional<uint8_t> UnicodeToCp437(char32_t cp);
// The next character of a UTF-8 text, or nothing when the bytes at `i` are not UTF-8
// (then `i` is left where they start): a stray continuation byte, a sequence cut short,
// an overlong form, a surrogate or a character beyond U+10FFFF.
std::optional<char32_t> NextUtf8(std::string_view s, std::size_t& i);
// A whole CP437 text as UTF-8.
std::string Cp437TextToUtf8(std::string_view text);

// For terminals that show CP437 bytes but take 0x00..0x1F and 0x7F as control codes: the
// byte itself when it is printable, else the nearest printable CP437 character (• as ∙,
// ◘ as █, ☺ as 'o' ...).
uint8_t Cp437PrintableForm(uint8_t byte);
// The nearest ASCII character (0x20..0x7E) of a CP437 byte: é as 'e', ╔ as '+', ═ as '-',
// ║ as '|', █ as '#'.
char Cp437AsciiForm(uint8_t byte);
// The character of the VT100 line-drawing set (ESC ( 0) that draws a box-drawing byte,
// 0 for every other byte. The set has single lines only: ╔ is drawn as ┌ ('l').
char Cp437LineDrawingForm(uint8_t byte);

}  // namespace qn

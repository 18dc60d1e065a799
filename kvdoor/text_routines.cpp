/*
 * Byte-level text helpers for the door: cutting texts at NUL or line-end bytes, trimming a read
 * line, and parsing numbers as the DOS-era code did. ParseNumber cuts the text to 255 bytes and
 * its first NUL, skips blanks, applies the flag rule, then hands the first digit run to
 * LeadingDigits, which holds at INT32_MAX through AddDigit. ParseComArgument instead wraps in 16
 * bits. Case and class tests use the local ASCII-only Upper and IsBlank/IsDigit, so bytes from
 * 0x80 up are never folded or classed.
 */
#include "text_routines.h"

#include <limits>

namespace qn::kvdoor {
namespace {

constexpr unsigned char Upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Accumulates one digit, holding at INT32_MAX instead of wrapping: a result
// that wrapped could turn negative, and none of these numbers may be.
int32_t AddDigit(int32_t value, unsigned char digit) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  int32_t d = digit - '0';
  // Overflow is tested before multiplying: with value 214748364 and digit 8, (2147483647 - 8) / 10
  // is 214748363, so kMax is returned; with digit 7 the test fails and 2147483647 fits exactly.
  if (value > (kMax - d) / 10) return kMax;
  return value * 10 + d;
}

}  // namespace

std::string_view UpToNul(std::string_view text) {
  auto nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::string_view DoorText(std::string_view text) {
  // The explicit length 4 keeps the NUL in the set; without it the literal would end at that NUL.
  // With none of the bytes, npos makes substr keep the whole text.
  return text.substr(0, text.find_first_of(std::string_view("\0\r\n\x1A", 4)));
}

void TrimLine(std::string& text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(static_cast<unsigned char>(text[start]))) ++start;
  text.erase(0, start);
  if (!text.empty() && text.back() == '\n') text.pop_back();
}

int32_t ParseNumber(std::string_view text, bool flagRule) {
  // Only the first 255 characters were ever copied for parsing.
  text = UpToNul(text.substr(0, 255));
  std::size_t i = 0;
  while (i < text.size() && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
  if (flagRule) {
    // Under the flag rule an empty or all-blank text means yes.
    if (i == text.size()) return 1;
    unsigned char first = Upper(static_cast<unsigned char>(text[i]));
    if (first == 'Y' || first == 'G' || first == 'C') return 1;
  }
  while (i < text.size() && !IsDigit(static_cast<unsigned char>(text[i]))) ++i;
  return LeadingDigits(text.substr(i));
}

int32_t LeadingDigits(std::string_view text) {
  int32_t value = 0;
  for (unsigned char c : text) {
    if (!IsDigit(c)) break;
    value = AddDigit(value, c);
  }
  return value;
}

int16_t ParseComArgument(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint16_t value = 0;  // unsigned, so that overflow wraps the way a 16-bit int did
  while (i < text.size() && IsDigit(static_cast<unsigned char>(text[i]))) {
    value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(text[i] - '0'));
    ++i;
  }
  // Negation and the cast are modular in C++20: "-1" becomes 0xFFFF and then -1, and "40000"
  // becomes -25536.
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Unequal sizes return early, so the loop never indexes past the end of b.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(static_cast<unsigned char>(a[i])) != Upper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace qn::kvdoor

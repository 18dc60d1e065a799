/*
 * Reads a typed line as a signed 32-bit value: leading spaces, an optional sign, then decimal or
 * '$' hex digits to the end of the text. Each digit is checked as it is added, so a value that
 * would overflow is rejected rather than wrapped.
 */
#include "ui/number_input.h"

namespace qn {

namespace {

// The value 0..15 of a hex digit in either case, or -1 for anything else.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> NumberInput(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;  // spaces only; a tab is not skipped

  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  uint32_t pattern = 0;
  if (i < text.size() && text[i] == '$') {
    ++i;
    // A '$' with no digits after it is rejected.
    if (i == text.size()) return std::nullopt;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
      const int digit = HexDigit(text[i]);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<uint64_t>(digit);
      // Leading zeros pass, since only significant digits raise the value: "$000000001" is 1.
      if (value > 0xFFFFFFFFu) return std::nullopt;  // a ninth significant digit
    }
    pattern = static_cast<uint32_t>(value);
  } else {
    // An empty text, or a sign with nothing after it, is rejected.
    if (i == text.size()) return std::nullopt;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<uint64_t>(c - '0');
      if (value > 2147483647u) return std::nullopt;
    }
    pattern = static_cast<uint32_t>(value);
  }

  // Negation as 32-bit arithmetic does it: -$80000000 stays -2147483648.
  if (negative) pattern = 0u - pattern;
  // "-$1" gives the pattern 0xFFFFFFFF, read as -1.
  return static_cast<int32_t>(pattern);
}

}  // namespace qn

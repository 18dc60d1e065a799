// The text routines every conversion uses on the lines and words it reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qn::kvdoor {

// Character classes of the DOS C library in its "C" locale, by byte value:
// bytes 0x80 to 0xFF are neither.
constexpr bool IsBlank(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The texts were C strings: whatever follows a NUL byte was never seen.
std::string_view UpToNul(std::string_view text);

// The part of a text that may go into the door file: up to its first NUL (the texts
// were C strings), CR, LF or Ctrl-Z. Any of the last three in the name would end the
// door file's first line, or the file, early: a reader would take what follows for the
// values of the next lines (a forged baud rate or time left).
std::string_view DoorText(std::string_view text);

// Drops leading blanks and one trailing LF; trailing spaces and a CR stay.
void TrimLine(std::string& text);

// The first run of digits anywhere in the text (a minus sign is just another
// non-digit). With the flag rule a text that starts with Y, G or C (any case)
// or holds nothing but blanks means "yes". Runs too long for 32 bits give
// INT32_MAX. Never negative.
int32_t ParseNumber(std::string_view text, bool flagRule);

// Decimal value of the digits at the start of the text, 0 without any,
// INT32_MAX when they do not fit.
int32_t LeadingDigits(std::string_view text);

// The COM-port argument as a 16-bit C integer: blanks, an optional sign,
// digits up to the first non-digit. Wraps like a 16-bit int.
int16_t ParseComArgument(std::string_view text);

// Compares ASCII letters without regard to case; other bytes must be equal.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace qn::kvdoor

/*
 * Formats DateTime values for people and logs, and runs the Random generator. Offset splits the
 * signed minute offset into a sign, hours and minutes, and IsoZone and StampWithZone each place
 * that in their own form. Random keeps one 32-bit state: Randomize seeds it from the time of day,
 * and Next advances it on every call.
 */
#include "platform/clock.h"

#include <cstdio>

namespace qn {

namespace {

std::string Offset(const DateTime& t, bool colon) {
  // The sign is written separately from the magnitude: -330 gives "-05:30", or "-0530" without the
  // colon.
  const int minutes = t.utcOffsetMinutes < 0 ? -t.utcOffsetMinutes : t.utcOffsetMinutes;
  char buf[16];
  std::snprintf(buf, sizeof buf, colon ? "%c%02d:%02d" : "%c%02d%02d", t.utcOffsetMinutes < 0 ? '-' : '+',
                minutes / 60 % 100, minutes % 60);
  return buf;
}

}  // namespace

std::string IsoZone(const DateTime& t) {
  if (!t.zoneKnown) return "";
  // Zero is written "Z" only here; StampWithZone writes it as "+0000".
  return t.utcOffsetMinutes == 0 ? "Z" : Offset(t, true);
}

std::string StampWithZone(const DateTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{t.year}, unsigned{t.month},
                unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second});
  return std::string(buf) + (t.zoneKnown ? " " + Offset(t, false) : "");
}

void Random::Randomize(const DateTime& now) {
  // Packs hour, minute, second and hundredths into one byte each: 20:47:00.50 gives 0x142F0032.
  state_ = (static_cast<uint32_t>(now.hour) << 24) | (static_cast<uint32_t>(now.minute) << 16) |
          (static_cast<uint32_t>(now.second) << 8) | now.hundredths;
}

int Random::Next(int range) {
  // The state advances even when range is not positive, so such a call still changes every later
  // result.
  state_ = state_ * 134775813u + 1u;
  if (range <= 0) return 0;
  // Takes the high 32 bits of state times range: a state of 0x80000000 with range 10 gives 5.
  return static_cast<int>((static_cast<uint64_t>(state_) * static_cast<uint32_t>(range)) >> 32);
}

}  // namespace qn

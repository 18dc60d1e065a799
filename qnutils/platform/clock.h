// Date, time of day and the random generator: the program reads the clock only through here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qn {

struct DateTime {
  uint16_t year = 1990;
  uint8_t month = 1, day = 1;
  uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
  // How far local time is ahead of UTC, where the clock knew it: a time shown to people
  // elsewhere (a web page, a log read later) says which time it is.
  bool zoneKnown = false;
  int16_t utcOffsetMinutes = 0;
};

// The local date and time now, with its zone.
DateTime LocalNow();

// The zone of a time as ISO 8601 writes it: "+01:00", "-05:30", "Z" for UTC; empty when
// the zone is not known.
std::string IsoZone(const DateTime& t);
// "2026-12-13 20:47:00 +0100": for the records a sysop reads later (the change log,
// backups), sorted by their text within one zone.
std::string StampWithZone(const DateTime& t);

// A source of the date and time; tests set a fixed one.
using ClockSource = std::function<DateTime()>;

// A linear congruential generator (the classic 134775813 multiplier),
// seeded from the time of day.
class Random {
 public:
  void SetState(uint32_t state) { state_ = state; }
  void Randomize(const DateTime& now);
  // A number in 0 .. range-1 (0 when range <= 0).
  int Next(int range);

 private:
  uint32_t state_ = 0;
};

}  // namespace qn

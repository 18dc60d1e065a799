// Date, time of day and the random generator: the program reads the clock only through here.
#pragma once

#include <cstdint>
#include <functional>

namespace qn {

struct DateTime {
  uint16_t year = 1990;
  uint8_t month = 1, day = 1;
  uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The local date and time now.
DateTime LocalNow();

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

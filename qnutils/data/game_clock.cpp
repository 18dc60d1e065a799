#include "data/game_clock.h"

#include <array>

#include "platform/runtime.h"

namespace qn {

namespace {

// Days of a common year before the first of each month.
constexpr std::array<int32_t, 12> kDaysBeforeMonth = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

constexpr Real48 kDaysPerYear = Real48::FromBytes({0x89, 0x00, 0x00, 0x00, 0xA0, 0x36});  // 365.25

}  // namespace

Real48 GameDayOf(uint16_t year, int month, int day, int hours, int minutes, int seconds) {
  if (month < 1 || month > 12) RaiseRunError(201);  // the month indexes a table: a range check
  // Years before 1990 wrap around as 16-bit unsigned numbers: the game does the same.
  const uint16_t years = static_cast<uint16_t>(year - 1990u);
  const int32_t yearDays = (Real48::FromLong(years) * kDaysPerYear).ToLong();
  const int32_t leapDay = (year % 4 == 0 && month > 2) ? 1 : 0;
  const int32_t dayNumber = yearDays + kDaysBeforeMonth[month - 1] + leapDay + day;

  Real48 g = Real48::FromLong(dayNumber);
  g = g + Real48::FromLong(hours) / Real48::FromLong(24);
  g = g + Real48::FromLong(minutes) / Real48::FromLong(1440);
  g = g + Real48::FromLong(seconds) / Real48::FromLong(86400);
  return g;
}

Real48 CurrentGameDay(const DateTime& now) {
  return GameDayOf(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

}  // namespace qn

/*
 * Checks GameDayOf, which turns a calendar moment into a Real48 game day counting from 1 at
 * midnight on 1 January 1990. The cases cover dates across leap years and the wrap of years before
 * 1990, exact result bytes that show each step is rounded on its own, CurrentGameDay dropping
 * hundredths, and the range error for month 13.
 */
#include <gtest/gtest.h>

#include "data/game_clock.h"
#include "platform/runtime.h"

namespace qn {
namespace {

using GameDayBytes = std::array<uint8_t, 6>;

// A calendar moment, in GameDayOf's argument order.
struct Moment {
  uint16_t year;
  int month, day, hours, minutes, seconds;
};

TEST(GameClock, WorkedExamplesAndBoundaries) {
  const struct {
    Moment at;
    double gameDay;
  } cases[] = {
      {{1990, 1, 1, 0, 0, 0}, 1.0},      {{1991, 12, 31, 12, 0, 0}, 730.5}, {{1992, 1, 1, 0, 0, 0}, 732.0},
      {{1996, 3, 1, 6, 0, 0}, 2253.25},  {{1991, 1, 1, 0, 0, 0}, 366.0},    {{1992, 2, 29, 0, 0, 0}, 791.0},
      {{1992, 3, 1, 0, 0, 0}, 792.0},    {{1992, 12, 31, 0, 0, 0}, 1097.0}, {{1993, 1, 1, 0, 0, 0}, 1097.0},
      {{2000, 1, 1, 0, 0, 0}, 3654.0},   {{2000, 3, 1, 0, 0, 0}, 3714.0},
      // Before 1990 the year wraps as a 16-bit unsigned number: 65535 x 365.25 rounded, plus 1.
      {{1989, 1, 1, 0, 0, 0}, 23936660.0},
  };
  // The times of day add fractions: 12:00 adds 0.5, as in 730.5, and 06:00 adds 0.25, as in
  // 2253.25.
  for (const auto& c : cases) {
    const Moment& m = c.at;
    SCOPED_TRACE(testing::Message() << m.year << "-" << m.month << "-" << m.day << " " << m.hours);
    EXPECT_EQ(GameDayOf(m.year, m.month, m.day, m.hours, m.minutes, m.seconds).ToDouble(), c.gameDay);
  }
}

TEST(GameClock, EveryStepIsRoundedOnItsOwn) {
  // Rounding 1900 + 14/24 + 30/1440 once would end in 55, not 56.
  EXPECT_EQ(GameDayOf(1995, 3, 15, 14, 30, 0).bytes(), (GameDayBytes{0x8B, 0x56, 0x55, 0x55, 0x93, 0x6D}));
  EXPECT_EQ(GameDayOf(1990, 12, 31, 23, 59, 59).bytes(), (GameDayBytes{0x89, 0xE9, 0x9E, 0xFF, 0xFF, 0x36}));
  EXPECT_EQ(GameDayOf(1996, 3, 1, 6, 0, 0).bytes(), (GameDayBytes{0x8C, 0x00, 0x00, 0x00, 0xD4, 0x0C}));
}

TEST(GameClock, CurrentGameDayIgnoresHundredths) {
  const DateTime now{1995, 3, 15, 14, 30, 0, 99};
  // The 99 hundredths are dropped, so the result equals the day for the same moment without them.
  EXPECT_EQ(CurrentGameDay(now), GameDayOf(1995, 3, 15, 14, 30, 0));
}

TEST(GameClock, AMonthOutsideTheTableIsARangeError) {
  try {
    (void)GameDayOf(1995, 13, 1, 0, 0, 0);
    FAIL() << "no run-time error";
  } catch (const RunError& e) {
    // A month index outside the table raises the range check error, code 201.
    EXPECT_EQ(e.code(), 201);
  }
}

}  // namespace
}  // namespace qn

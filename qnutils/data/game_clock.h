// The game clock: a point in time as a game day, the days since the start of
// 31 December 1989 with the time of day as fraction, stored as a six-byte real.
//
// The day number is not a plain calendar count: the year part is years x 365.25
// rounded, and leap years get one more day from March on, so in years divisible by 4
// every day is numbered one higher (731 never occurs; 31 Dec 1992 and 1 Jan 1993 are
// both 1097). The game computes it the same way; the stamps must match its own.
#pragma once

#include <cstdint>

#include "data/real48.h"
#include "platform/clock.h"

namespace qn {

// The game day of a date and time. Every real step is rounded on its own, as the
// game does it: the last bit of a stamp depends on it.
Real48 GameDayOf(uint16_t year, int month, int day, int hours, int minutes, int seconds);

// The game day of a clock reading (hundredths of a second are not used). The program
// computes this once as it starts; every stamp of the run carries that value.
Real48 CurrentGameDay(const DateTime& now);

}  // namespace qn

// The clock of the machine the program runs on.
#include <sys/time.h>

#include <ctime>

#include "platform/clock.h"

namespace qn {

DateTime LocalNow() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm local{};
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &local);
  DateTime now;
  now.year = static_cast<uint16_t>(local.tm_year + 1900);
  now.month = static_cast<uint8_t>(local.tm_mon + 1);
  now.day = static_cast<uint8_t>(local.tm_mday);
  now.hour = static_cast<uint8_t>(local.tm_hour);
  now.minute = static_cast<uint8_t>(local.tm_min);
  // A leap second (60) is reported as 59, as DOS never shows one.
  now.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  now.hundredths = static_cast<uint8_t>(tv.tv_usec / 10000);
  now.zoneKnown = true;
  now.utcOffsetMinutes = static_cast<int16_t>(local.tm_gmtoff / 60);
  return now;
}

}  // namespace qn

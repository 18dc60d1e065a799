#include "platform/clock.h"

#include <cstdio>
#include <ctime>
#include <sys/time.h>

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

namespace {

std::string Offset(const DateTime& t, bool colon) {
  const int minutes = t.utcOffsetMinutes < 0 ? -t.utcOffsetMinutes : t.utcOffsetMinutes;
  char buf[16];
  std::snprintf(buf, sizeof buf, colon ? "%c%02d:%02d" : "%c%02d%02d", t.utcOffsetMinutes < 0 ? '-' : '+',
                minutes / 60 % 100, minutes % 60);
  return buf;
}

}  // namespace

std::string IsoZone(const DateTime& t) {
  if (!t.zoneKnown) return "";
  return t.utcOffsetMinutes == 0 ? "Z" : Offset(t, true);
}

std::string StampWithZone(const DateTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{t.year}, unsigned{t.month},
                unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second});
  return std::string(buf) + (t.zoneKnown ? " " + Offset(t, false) : "");
}

void Random::Randomize(const DateTime& now) {
  state_ = (static_cast<uint32_t>(now.hour) << 24) | (static_cast<uint32_t>(now.minute) << 16) |
          (static_cast<uint32_t>(now.second) << 8) | now.hundredths;
}

int Random::Next(int range) {
  state_ = state_ * 134775813u + 1u;
  if (range <= 0) return 0;
  return static_cast<int>((static_cast<uint64_t>(state_) * static_cast<uint32_t>(range)) >> 32);
}

}  // namespace qn

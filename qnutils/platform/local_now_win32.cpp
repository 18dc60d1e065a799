// The clock of the machine the program runs on, as Windows gives it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/clock.h"

namespace qn {

namespace {

int64_t Ticks(const FILETIME& ft) {
  return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

#ifdef QN_TEST_CLOCK_SEAM
// A build for the tests alone (QN_TEST_SEAMS) reads a fixed time from QN_TEST_CLOCK,
// "YYYY-MM-DD HH:MM:SS" with an optional " +HHMM" zone (UTC when none), as libfaketime
// fixes the clock of the Unix build's programs under test. A program for sysops never
// has this code.
std::optional<DateTime> TestClock() {
  const char* value = std::getenv("QN_TEST_CLOCK");
  if (value == nullptr || *value == '\0') return std::nullopt;
  unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char sign = '+';
  unsigned zone = 0;
  const int got = std::sscanf(value, "%u-%u-%u %u:%u:%u %c%4u", &y, &mo, &d, &h, &mi, &s, &sign, &zone);
  if (got < 6) return std::nullopt;
  DateTime t;
  t.year = static_cast<uint16_t>(y);
  t.month = static_cast<uint8_t>(mo);
  t.day = static_cast<uint8_t>(d);
  t.hour = static_cast<uint8_t>(h);
  t.minute = static_cast<uint8_t>(mi);
  t.second = static_cast<uint8_t>(s);
  t.zoneKnown = true;
  const int minutes = got == 8 ? static_cast<int>(zone / 100 * 60 + zone % 100) : 0;
  t.utcOffsetMinutes = static_cast<int16_t>(sign == '-' ? -minutes : minutes);
  return t;
}
#endif

}  // namespace

DateTime LocalNow() {
#ifdef QN_TEST_CLOCK_SEAM
  if (const auto fixed = TestClock()) return *fixed;
#endif
  FILETIME utc{};
  ::GetSystemTimeAsFileTime(&utc);
  SYSTEMTIME utcFields{}, local{};
  ::FileTimeToSystemTime(&utc, &utcFields);
  DateTime now;
  // The zone's rules for that moment (summer time included), as localtime applies them.
  if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utcFields, &local)) {
    local = utcFields;
  } else if (FILETIME localTicks{}; ::SystemTimeToFileTime(&local, &localTicks)) {
    // Whole minutes: the local time keeps the hundredths the UTC time had.
    now.zoneKnown = true;
    now.utcOffsetMinutes = static_cast<int16_t>((Ticks(localTicks) - Ticks(utc) + 300000000) / 600000000);
  }
  now.year = local.wYear;
  now.month = static_cast<uint8_t>(local.wMonth);
  now.day = static_cast<uint8_t>(local.wDay);
  now.hour = static_cast<uint8_t>(local.wHour);
  now.minute = static_cast<uint8_t>(local.wMinute);
  now.second = static_cast<uint8_t>(local.wSecond > 59 ? 59 : local.wSecond);
  now.hundredths = static_cast<uint8_t>(local.wMilliseconds / 10);
  return now;
}

}  // namespace qn

// A whole number from an environment setting (QNUTILS_BACKUPS, QNUTILS_LOG_DAYS, ...).
#pragma once

#include <optional>

namespace qn {

// The decimal digits of `setting` as a number from 0 to `highest`; nothing when it is
// unset, empty, or anything else (the caller's default then holds).
inline std::optional<int> EnvironmentNumber(const char* setting, int highest) {
  if (setting == nullptr || *setting == '\0') return std::nullopt;
  int n = 0;
  for (const char* p = setting; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9' || n > highest) return std::nullopt;
    n = n * 10 + (*p - '0');
  }
  if (n > highest) return std::nullopt;
  return n;
}

}  // namespace qn

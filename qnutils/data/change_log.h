// CHANGES.LOG: what QNUTILS changed in a game, who changed it and when, one line each:
//
//   2026-12-13 20:47:00 +0100 alice set: bank_interest: 10 -> 12
//
// The game directory is shared by co-sysops and timed jobs, and the game's own files
// keep no trace of who changed what. The DOS game does not know the file and ignores it.
// Lines are appended as ERRORS.LOG's are: under the writers' lock, each line in one
// write to a file opened for appending, so two runs at once each land whole. The log
// keeps the last QNUTILS_LOG_DAYS days (a year by default) and at most kChangeLogCap
// bytes: older lines go at the next append that finds them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace qn {

class DosFiles;

inline constexpr char kChangeLogFile[] = "CHANGES.LOG";
inline constexpr int64_t kChangeLogCap = 1 << 20;

// A name from the game files (CP437) as a log line shows it: in double quotes, as
// UTF-8, with " and \ escaped and every control byte as \xNN, so no name can end its line
// or pass for another field.
std::string LoggedName(std::string_view cp437);
// Text from outside (an account, a command's argument): every control byte and every
// byte that is no part of a UTF-8 character as \xNN.
std::string LoggedText(std::string_view text);
// "what: old -> new".
std::string ChangeText(std::string_view what, std::string_view old, std::string_view now);

// How many days the log keeps: QNUTILS_LOG_DAYS (1 to 36500) where set to such a
// number, else 365.
int ChangeLogDays(const char* setting);

// Who is changing the game: the account running QNUTILS, and for root the account that
// went through sudo, as sudo names it.
std::string ChangingAccount();

// Appends one line per change, each "<date time zone> <account> <tool>: <change>".
// 0 when they are in the log, else the DOS code (a line a full disk cut is taken off
// again). Never raises: the change itself is made whatever happens to its record.
int LogChanges(DosFiles& files, const DateTime& now, std::string_view tool, const std::vector<std::string>& changes);
inline int LogChange(DosFiles& files, const DateTime& now, std::string_view tool, const std::string& change) {
  return LogChanges(files, now, tool, {change});
}

// The log's lines (without their line ends) whose date and time is `since` or later,
// compared as text ("2026-12-01" or "2026-12-01 18:00"); every line for an empty
// `since`. 0, or the DOS code (2 for no log yet).
int ReadChangeLog(const DosFiles& files, std::string_view since, std::vector<std::string>& lines);

}  // namespace qn

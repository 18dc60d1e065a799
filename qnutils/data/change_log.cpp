/*
 * Appends escaped, single-line records of game changes to a text log and reads them back.
 * LogChanges takes the writers' lock, writes each line with its own appending write and cuts back
 * a line a short write left partial. It then prunes when the log is over kChangeLogCap bytes or
 * its first line is older than FirstKeptDay. The date prefixes of the lines compare as text, both
 * in pruning and in ReadChangeLog.
 */
#include "data/change_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "dosfs/fd.h"
#include "dosfs/game_dir.h"
#include "dosfs/open_file.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "platform/environment_number.h"
#include "platform/runtime.h"

namespace qn {

namespace {

void AppendHex(std::string& out, uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day ends its year and January and February belong to
  // the year before. For m = 1, d = 1, doy is (153*10+2)/5 = 306; for m = 3, d = 1, it is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

std::string CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
  return buf;
}

// The first day the log keeps, as its lines begin.
std::string FirstKeptDay(const DateTime& now) {
  const int days = ChangeLogDays(std::getenv("QNUTILS_LOG_DAYS"));
  return CivilFromDays(DaysFromCivil(now.year, now.month, now.day) - days);
}

int CodeOfErrno(int err) {
  if (err == ENOSPC || err == EDQUOT) return dos::kDiskWriteError;
  if (err == ENOENT) return dos::kFileNotFound;
  return dos::kAccessDenied;
}

// Splits at each newline and drops the newline. A last line without a newline is still kept, and a
// trailing newline adds no empty line.
std::vector<std::string> Lines(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (const uint8_t b : bytes) {
    if (b == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += static_cast<char>(b);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Drops the lines older than the first day kept, then the oldest until the log is well
// under its cap, so the next lines do not rewrite it again at once. Under the writers'
// lock, which every writer of the log holds.
void Prune(DosFiles& files, const std::string& firstDay) {
  std::vector<uint8_t> bytes;
  if (files.ReadAll(kChangeLogFile, bytes) != 0) return;
  std::vector<std::string> lines = Lines(bytes);
  // size counts the bytes still kept, and each dropped line takes its text plus its newline. With
  // kChangeLogCap = 1048576, lines go until at most 786432 bytes remain, and every line whose
  // prefix sorts before firstDay goes whatever the size.
  std::size_t from = 0, size = bytes.size();
  while (from < lines.size() && (lines[from].substr(0, firstDay.size()) < firstDay ||
                                 size > static_cast<std::size_t>(kChangeLogCap / 4 * 3))) {
    size -= std::min(size, lines[from].size() + 1);
    ++from;
  }
  if (from == 0) return;
  std::vector<uint8_t> kept;
  for (std::size_t i = from; i < lines.size(); ++i) {
    kept.insert(kept.end(), lines[i].begin(), lines[i].end());
    kept.push_back('\n');
  }
  files.Replace(kChangeLogFile, kept);
}

}  // namespace

// Bytes below 0x20 and 0x7F become \xNN, and quote and backslash get a backslash. Every other
// byte, those above 0x7F included, is converted from CP437 to UTF-8 one at a time.
std::string LoggedName(std::string_view cp437) {
  std::string out = "\"";
  for (const char ch : cp437) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x20 || b == 0x7F) {
      AppendHex(out, b);
    } else if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else {
      out += Cp437ToUtf8(b);
    }
  }
  return out + "\"";
}

std::string LoggedText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const auto cp = NextUtf8(text, i);
    if (!cp) {
      AppendHex(out, static_cast<uint8_t>(text[i++]));
    } else if (*cp < 0x20 || *cp == 0x7F || (*cp >= 0x80 && *cp < 0xA0)) {
      for (std::size_t k = at; k < i; ++k) AppendHex(out, static_cast<uint8_t>(text[k]));
    } else {
      out.append(text.substr(at, i - at));
    }
  }
  return out;
}

std::string ChangeText(std::string_view what, std::string_view old, std::string_view now) {
  return std::string(what) + ": " + std::string(old) + " -> " + std::string(now);
}

int ChangeLogDays(const char* setting) {
  // A missing number gives 365, and so does a result below 1, so the log keeps at least one day.
  const int days = EnvironmentNumber(setting, 36500).value_or(365);
  return days < 1 ? 365 : days;
}

std::string ChangingAccount() {
  std::string account = LoggedText(dosfs::UserName(::getuid()));
  const char* sudoUser = std::getenv("SUDO_USER");
  // The sudo name is added only for uid 0 with a non-empty SUDO_USER, and it passes through
  // LoggedText like the account.
  if (::getuid() == 0 && sudoUser != nullptr && *sudoUser != '\0') account += "(sudo:" + LoggedText(sudoUser) + ")";
  return account;
}

int LogChanges(DosFiles& files, const DateTime& now, std::string_view tool, const std::vector<std::string>& changes) {
  if (changes.empty()) return 0;
  const std::string head = StampWithZone(now) + " " + ChangingAccount() + " " + std::string(tool) + ": ";
  try {
    // Held to the end of the try block, over the appends and any prune, so no other writer sees a
    // cut line or rewrites the file in between.
    const DosFiles::WriteLock lock(files);
    files.RequireUsable();
    const std::string entry = files.PathOf(kChangeLogFile).filename().string();
    const dosfs::Fd fd(dosfs::OpenRegular(entry, O_RDWR | O_APPEND | O_CREAT, 0666, files.Folder().folder.get()));
    if (!fd.valid()) return CodeOfErrno(errno);
    struct stat st {};
    for (const std::string& change : changes) {
      const std::string line = head + change + "\n";
      // The size before each write is where a partial line is cut back to; under the lock no other
      // writer moves it.
      if (::fstat(fd.get(), &st) != 0) return CodeOfErrno(errno);
      // One write a line: with O_APPEND it lands whole after every line before it.
      const ssize_t n = ::write(fd.get(), line.data(), line.size());
      if (n != static_cast<ssize_t>(line.size())) {
        // A short write that sets no errno is taken as a full disk.
        const int err = n < 0 ? errno : ENOSPC;
        if (n > 0) (void)::ftruncate(fd.get(), st.st_size);  // no part of a line stays
        return CodeOfErrno(err);
      }
    }
    if (::fstat(fd.get(), &st) != 0) return 0;
    const std::string firstDay = FirstKeptDay(now);
    // Ten bytes are the date at the start of the first line. Comparing them with firstDay shows
    // whether the oldest line is past keeping without reading the whole file.
    char first[10] = {};
    if (st.st_size > kChangeLogCap ||
        (::pread(fd.get(), first, sizeof first, 0) == sizeof first && std::string(first, sizeof first) < firstDay)) {
      Prune(files, firstDay);
    }
  } catch (const RunError& e) {
    return e.code();
  }
  return 0;
}

int ReadChangeLog(const DosFiles& files, std::string_view since, std::vector<std::string>& lines) {
  std::vector<uint8_t> bytes;
  if (const int code = files.ReadAll(kChangeLogFile, bytes); code != 0) return code;
  for (std::string& line : Lines(bytes)) {
    // Only the first since.size() characters are compared, so a date alone selects every line of
    // that day whatever its time. Kept lines stay in file order.
    if (since.empty() || std::string_view(line).substr(0, since.size()) >= since) lines.push_back(std::move(line));
  }
  return 0;
}

}  // namespace qn

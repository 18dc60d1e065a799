/*
 * Makes and recognises temporary names of the form target, a dot, 20 decimal digits and ".tmp".
 * CreateTemporary draws random digits and creates the file exclusively, trying again on a clash.
 * TargetOf parses such a name back to its target, and both the stale-file sweep and the listing
 * rely on it.
 */
#include "dosfs/temporary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "dosfs/path_parts.h"
#include "dosfs/random_number.h"

namespace dosfs {

namespace {

// Twenty digits are the width of the largest uint64_t in decimal.
constexpr std::size_t kDigits = 20;
constexpr std::string_view kSuffix = ".tmp";
constexpr time_t kStaleSeconds = 60;

// The name of the file a temporary name stands beside; empty for any other name.
std::string TargetOf(const std::string& name) {
  // The tail is a dot, 20 digits and ".tmp", 25 characters: "A.DAT.00000000000000000042.tmp" gives
  // "A.DAT", while a bare tail with no target gives empty.
  const std::size_t tail = 1 + kDigits + kSuffix.size();
  if (name.size() <= tail || !name.ends_with(kSuffix) || name[name.size() - tail] != '.') return {};
  const auto digits = name.begin() + static_cast<std::ptrdiff_t>(name.size() - tail + 1);
  if (!std::all_of(digits, digits + kDigits, [](char c) { return c >= '0' && c <= '9'; })) return {};
  return name.substr(0, name.size() - tail);
}

}  // namespace

int CreateTemporary(const std::string& target, std::string& name, mode_t mode, int at) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    char digits[kDigits + 4];
    // Zero padding makes every name carry exactly 20 digits, as TargetOf requires.
    std::snprintf(digits, sizeof digits, "%020" PRIu64, RandomNumber());
    name = target + "." + digits + std::string(kSuffix);
    const int fd = ::openat(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // Only a clash with an existing name tries again; any other failure returns at once with
    // openat's errno.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool IsTemporaryName(const std::string& name) { return !TargetOf(name).empty(); }

void RemoveStaleTemporaries(const std::string& target, time_t now, int at) {
  const std::string folder = FolderPart(target), base = LastPart(target);
  const int fd = ::openat(at, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  std::vector<std::string> stale;
  ForEachEntry(fd, [&](const std::string& name) {
    if (TargetOf(name) != base) return;
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    // With `now` 1000, a file stamped 939 is removed (999 < 1000), and one stamped 940 is kept.
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_mtime + kStaleSeconds < now) stale.push_back(name);
  });
  // Names are collected during the listing and removed only after it ends.
  for (const std::string& name : stale) (void)::unlinkat(fd, name.c_str(), 0);
  ::close(fd);
}

std::vector<std::string> ListTemporaries(int at) {
  std::vector<std::string> names;
  ForEachEntry(at, [&](const std::string& name) {
    if (IsTemporaryName(name)) names.push_back(name);
  });
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace dosfs

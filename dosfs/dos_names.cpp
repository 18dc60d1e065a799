/*
 * Maps DOS names onto a Unix folder. SameDosName compares names with only a-z folded. FindEntry
 * picks the entry a name stands for: the exact name first, else the case variant lowest in byte
 * order. FindDosName falls back to the name as given, for a file not made yet. FindDosPath turns
 * backslashes into slashes and walks the path part by part through FindEntry. The string overloads
 * open the folder as a path-only descriptor and pass it to the descriptor overload, which does the
 * work.
 */
#include "dosfs/dos_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "dosfs/fd.h"
#include "dosfs/path_parts.h"

namespace dosfs {

namespace {

// Only ASCII a-z is folded; bytes above 0x7F stay as they are, so accented letters of two cases
// never match.
char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Any entry counts, also a link that leads nowhere: it holds the name.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool StartsWithDriveLetter(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  const char c = path[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::optional<std::string> FindEntry(const std::string& folder, const std::string& name) {
  // "" stands for the current folder. A folder that cannot be opened gives nothing, the same as no
  // match.
  const Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  return FindEntry(fd.get(), name);
}

std::optional<std::string> FindEntry(int folder, const std::string& name) {
  struct stat st {};
  const bool there = ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  // A case-blind folder finds EMPIRES.QN for empires.qn too: the name the entry has is
  // looked up all the same, or a rewrite would rename the file to the case asked for.
  if (there && !kCaseBlindFolders) return name;
  std::optional<std::string> found;
  ForEachEntry(folder, [&](const std::string& candidate) {
    if (candidate == name) {
      found = candidate;
    } else if (SameDosName(candidate, name) && (!found || (*found != name && candidate < *found))) {
      found = candidate;
    }
  });
  // `there` can only be set here on a case-blind folder. When the listing held no equal name, the
  // name fstatat found is returned as asked.
  if (!found && there) return name;
  return found;
}

std::string FindDosName(const std::string& folder, const std::string& name) {
  return Join(folder, FindEntry(folder, name).value_or(name));
}

std::string FindDosName(int folder, const std::string& name) { return FindEntry(folder, name).value_or(name); }

std::optional<std::string> FindDosPath(std::string_view path) {
  if (path.empty() || (!kDriveLetters && StartsWithDriveLetter(path))) return std::nullopt;
  std::string unixPath(path);
  std::replace(unixPath.begin(), unixPath.end(), '\\', '/');
  // A path that exists as written is returned without a walk, e.g. NODE1\DOOR.SYS as
  // NODE1/DOOR.SYS.
  if (Exists(unixPath)) return unixPath;

  std::string found = unixPath.front() == '/' ? "/" : "";
  std::size_t start = 0;
  // `<=` lets the last part after the final slash be taken: find gives npos, clamped to the size.
  while (start <= unixPath.size()) {
    const std::size_t end = std::min(unixPath.find('/', start), unixPath.size());
    const std::string part = unixPath.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;  // doubled or trailing separators
    const auto entry = FindEntry(found, part);
    if (!entry) return std::nullopt;
    found = Join(found, *entry);
  }
  return found;
}

}  // namespace dosfs

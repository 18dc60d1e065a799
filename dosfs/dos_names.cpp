#include "dosfs/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace dosfs {

namespace {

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
  if (Exists(Join(folder, name))) return name;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate = entry->d_name;
    if (SameDosName(candidate, name) && (!found || candidate < *found)) found = std::string(candidate);
  }
  ::closedir(dir);
  return found;
}

std::string FindDosName(const std::string& folder, const std::string& name) {
  return Join(folder, FindEntry(folder, name).value_or(name));
}

std::optional<std::string> FindDosPath(std::string_view path) {
  if (path.empty() || StartsWithDriveLetter(path)) return std::nullopt;
  std::string unixPath(path);
  std::replace(unixPath.begin(), unixPath.end(), '\\', '/');
  if (Exists(unixPath)) return unixPath;

  std::string found = unixPath.front() == '/' ? "/" : "";
  std::size_t start = 0;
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

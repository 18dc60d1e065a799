#include "dos_names.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include "text_routines.h"

namespace qn::kvdoor {
namespace {

// `folder` is "" for the current directory.
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Any entry counts, also a link that leads nowhere: it holds the name.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The name of the entry of `folder` that `name` stands for, or nothing.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& name) {
  if (Exists(Join(folder, name))) return name;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view candidate = entry->d_name;
    if (!EqualsIgnoringCase(candidate, name)) continue;
    // Names that differ from the wanted one only in case (empires.qn and
    // Empires.Qn for EMPIRES.QN): the same one every run, whatever the
    // order of the folder.
    if (!found || candidate < *found) found = std::string(candidate);
  }
  ::closedir(dir);
  return found;
}

bool StartsWithDriveLetter(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  unsigned char c = static_cast<unsigned char>(path[0]);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::optional<std::string> FindDosPath(std::string_view path) {
  if (path.empty() || StartsWithDriveLetter(path)) return std::nullopt;
  std::string unixPath(path);
  std::replace(unixPath.begin(), unixPath.end(), '\\', '/');
  if (Exists(unixPath)) return unixPath;

  std::string found = unixPath.front() == '/' ? "/" : "";
  std::size_t start = 0;
  while (start <= unixPath.size()) {
    std::size_t end = std::min(unixPath.find('/', start), unixPath.size());
    std::string part = unixPath.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;  // doubled or trailing separators
    auto entry = FindEntry(found, part);
    if (!entry) return std::nullopt;
    found = Join(found, *entry);
  }
  return found;
}

std::string DosNameIn(const std::string& folder, const std::string& name) {
  return FindEntry(folder, name).value_or(name);
}

}  // namespace qn::kvdoor

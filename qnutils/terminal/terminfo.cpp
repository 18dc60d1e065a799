#include "terminal/terminfo.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace qn {

namespace {

// The folders the terminfo library searches, in its order; the first entry found counts.
// The environment's folders are left out for a program running set-user or set-group,
// as the library leaves them out.
std::vector<std::string> SearchFolders() {
  std::vector<std::string> folders;
  if (getuid() == geteuid() && getgid() == getegid()) {
    if (const char* dir = std::getenv("TERMINFO"); dir && *dir) folders.emplace_back(dir);
    if (const char* home = std::getenv("HOME"); home && *home) folders.push_back(std::string(home) + "/.terminfo");
    if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
      // An empty member stands for the system's folder.
      const std::string_view dirs(list);
      for (std::size_t from = 0;;) {
        const std::size_t colon = dirs.find(':', from);
        const std::string_view dir = dirs.substr(from, colon == std::string_view::npos ? colon : colon - from);
        folders.emplace_back(dir.empty() ? std::string_view("/usr/share/terminfo") : dir);
        if (colon == std::string_view::npos) break;
        from = colon + 1;
      }
    }
  }
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) folders.emplace_back(dir);
  return folders;
}

// The start of a file: the header, names and flags of an entry, all that is read of it,
// fit in it many times over. Empty when there is no such file.
std::optional<std::string> ReadEntryStart(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::array<char, 4096> buf;
  std::size_t got = 0;
  while (got < buf.size()) {
    const ssize_t n = read(fd, buf.data() + got, buf.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  return std::string(buf.data(), got);
}

}  // namespace

TerminfoBce TerminfoBackColourErase(std::string_view term) {
  // A name that could leave the folder is no terminal's.
  if (term.empty() || term == "." || term == ".." || term.find('/') != std::string_view::npos) return std::nullopt;
  const std::string name(term);
  const char* digits = "0123456789abcdef";
  const auto first = static_cast<uint8_t>(name[0]);
  // Entries are filed under their first letter, or on some systems its code in hex.
  const std::string under[] = {std::string(1, name[0]), std::string{digits[first >> 4], digits[first & 15]}};
  for (const std::string& folder : SearchFolders()) {
    for (const std::string& letter : under) {
      if (const auto entry = ReadEntryStart(folder + "/" + letter + "/" + name)) return BceOfCompiledEntry(*entry);
    }
  }
  return std::nullopt;
}

}  // namespace qn

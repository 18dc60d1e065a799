/*
 * Splits paths at slashes and reads folders and links relative to an open folder descriptor.
 * Failures give nothing: no entries, or an empty link.
 */
#include "dosfs/path_parts.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace dosfs {

std::deque<std::string> PathParts(std::string_view path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  // The `<=` keeps a last empty part: "/a/" gives "", "a", "", and "" gives one empty part.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastPart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ForEachEntry(int folder, const std::function<void(const std::string&)>& each) {
  // A new descriptor for ".", because closedir closes the one fdopendir took, and `folder` stays
  // open.
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) each(entry->d_name);
  ::closedir(dir);
}

std::string ReadLinkAt(int folder, const std::string& name) {
  std::string to(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(folder, name.c_str(), to.data(), to.size());
    if (n < 0) return {};
    // A count equal to the buffer may be cut short, so the buffer doubles (256, then 512) and the
    // link is read again.
    if (static_cast<std::size_t>(n) < to.size()) {
      to.resize(static_cast<std::size_t>(n));
      return to;
    }
    to.resize(to.size() * 2);
  }
}

}  // namespace dosfs

#include "dosfs/links.h"

#include <unistd.h>

#include <cerrno>

#include "dosfs/dos_names.h"
#include "dosfs/path_parts.h"
#include "dosfs/trust.h"

namespace dosfs {

namespace {

constexpr int kMaxHops = 40;  // as many links as the kernel follows in one name

Fd OpenFolder(int at, const char* name) {
  return Fd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

Target Resolve(const std::string& path, int at) {
  Target t;
  const auto fail = [&t](int error) -> Target {
    t.error = error;
    return std::move(t);
  };
  if (path.empty()) return fail(ENOENT);
  // "C:/" on Windows starts at that drive's top as "/" does.
  const bool drive = kDriveLetters && path.size() >= 3 && path[1] == ':' && path[2] == '/';
  const std::string top = drive ? path.substr(0, 3) : "/";
  std::deque<std::string> parts = PathParts(drive ? path.substr(2) : path);
  const bool absolute = drive || path.front() == '/';
  Fd cur = OpenFolder(absolute ? AT_FDCWD : at, absolute ? top.c_str() : ".");
  if (!cur.valid()) return fail(errno);
  std::string shown = absolute ? top : "";  // the folder `cur`, for messages
  int hops = 0;
  while (!parts.empty()) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    const bool last = parts.empty();
    if (part.empty() || part == ".") {
      if (!last) continue;
      // A name that ends in a folder ("dir/", "."): the folder itself is the entry.
      if (::fstat(cur.get(), &t.st) != 0) return fail(errno);
      t.exists = true;
      t.name = ".";
      t.path = shown.empty() ? "." : shown;
      t.folder = std::move(cur);
      return t;
    }
    struct stat st {};
    if (::fstatat(cur.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (!last || errno != ENOENT) return fail(errno);
      t.name = part;
      t.path = Join(shown, part);
      t.folder = std::move(cur);
      return t;  // missing: the caller may make it, unless a link led here
    }
    if (S_ISLNK(st.st_mode)) {
      if (!MayFollow(st)) {
        t.path = Join(shown, part);
        return fail(EACCES);
      }
      if (++hops > kMaxHops) return fail(ELOOP);
      const std::string to = ReadLinkAt(cur.get(), part);
      if (to.empty()) return fail(errno != 0 ? errno : ENOENT);
      std::deque<std::string> more = PathParts(to);
      parts.insert(parts.begin(), more.begin(), more.end());
      if (to.front() == '/') {
        cur = OpenFolder(AT_FDCWD, "/");
        if (!cur.valid()) return fail(errno);
        shown = "/";
      }
      t.throughLink = true;
      continue;
    }
    if (last) {
      t.exists = true;
      t.st = st;
      t.name = part;
      t.path = Join(shown, part);
      t.folder = std::move(cur);
      return t;
    }
    if (!S_ISDIR(st.st_mode)) return fail(ENOTDIR);
    Fd next = OpenFolder(cur.get(), part.c_str());
    // A link put there since the look above fails here (ENOTDIR) instead of being followed.
    if (!next.valid() || ::fstat(next.get(), &st) != 0) return fail(errno);
    if (t.throughLink && !TrustedFolder(st)) {
      t.path = Join(shown, part);
      return fail(EACCES);
    }
    cur = std::move(next);
    shown = Join(shown, part);
  }
  return fail(ENOENT);
}

}  // namespace dosfs

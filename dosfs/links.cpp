#include "dosfs/links.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace dosfs {

namespace {

constexpr int kMaxHops = 40;  // as many links as the kernel follows in one name

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

}  // namespace

bool MayFollow(const std::string& path, const struct stat& link) {
  if (link.st_uid == ::geteuid() || link.st_uid == 0) return true;
  struct stat folder {};
  return ::stat(FolderOf(path).c_str(), &folder) == 0 && folder.st_uid == link.st_uid;
}

Target Resolve(const std::string& path) {
  Target t;
  t.path = path;
  for (int hop = 0; hop <= kMaxHops; ++hop) {
    if (::lstat(t.path.c_str(), &t.st) != 0) {
      t.exists = false;
      t.st = {};
      return t;  // the open that follows says why (a missing file, folder, ...)
    }
    if (!S_ISLNK(t.st.st_mode)) {
      t.exists = true;
      return t;
    }
    if (!MayFollow(t.path, t.st)) {
      t.error = EACCES;
      return t;
    }
    std::error_code failed;
    const std::filesystem::path to = std::filesystem::read_symlink(t.path, failed);
    if (failed) {
      t.error = failed.value();
      return t;
    }
    t.path = to.is_absolute() ? to.string() : (std::filesystem::path(t.path).parent_path() / to).string();
    t.throughLink = true;
  }
  t.error = ELOOP;
  return t;
}

}  // namespace dosfs

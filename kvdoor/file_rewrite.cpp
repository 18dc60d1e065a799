#include "file_rewrite.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qn::kvdoor {
namespace {

namespace fs = std::filesystem;

// The file a name leads to. Symbolic links are followed (a relative one from
// the folder that holds it), so the link stays and the file it points to is
// rewritten, or made when it does not exist yet. A loop of links ends on a
// link, which stat then refuses.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code failed;
    const fs::path target = fs::read_symlink(path, failed);
    if (failed) return path;
    path = target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).string();
  }
  return path;
}

bool WriteAllFromStart(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Makes sure the bytes are on the disk before the run reports success;
// file systems that cannot sync have nothing to flush.
bool Sync(int fd) {
  if (::fsync(fd) == 0) return true;
  return errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
}

// Makes a rename into `target`'s folder durable; a folder that cannot be synced is no
// failure.
void SyncFolderOf(const std::string& target) {
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// A fresh file beside `target`; -1 (errno set by the last attempt) when
// none can be created.
int CreateTemporary(const std::string& target, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the new file the old one's owner, group and permission bits; false
// where this user may not, as with a file of another user, which only root
// may give away. The game, perhaps under another user, must still be able
// to open the file for writing afterwards.
bool TakeOver(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  // After fchown, since a change of owner clears the set-ID bits.
  if (::fchmod(fd, old.st_mode & 07777) != 0) return false;
  // fchmod drops set-group-ID without an error for a group the user is not in.
  return ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
         (now.st_mode & 07777) == (old.st_mode & 07777);
}

// Overwrites the file from its start without emptying it first, then cuts it
// to the new length: it keeps its owner, group, mode and links, and needs no
// new disk space unless the new contents are longer than the old.
RewriteResult WriteInPlace(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return RewriteResult::kCannotCreate;
  bool whole = WriteAllFromStart(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && Sync(fd);
  whole = (::close(fd) == 0) && whole;
  return whole ? RewriteResult::kWritten : RewriteResult::kWriteFailed;
}

}  // namespace

RewriteResult RewriteWholeFile(const std::string& name, std::string_view bytes) {
  const std::string path = FollowLinks(name);

  // Replacing a file by a rename would succeed where opening it for writing
  // fails; keep the refusals that opening gave.
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return RewriteResult::kCannotCreate;  // a loop of links, say
  if (exists) {
    const bool readOnly = (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (!S_ISREG(old.st_mode) || readOnly || ::access(path.c_str(), W_OK) != 0) return RewriteResult::kCannotCreate;
    // A new file would part the other names of the old one from it.
    if (old.st_nlink > 1) return WriteInPlace(path, bytes);
  }

  std::string temporary;
  const int fd = CreateTemporary(path, temporary);
  if (fd < 0) {
    // A folder this user may not write to, holding a file it may.
    if (exists && (errno == EACCES || errno == EPERM)) return WriteInPlace(path, bytes);
    return RewriteResult::kCannotCreate;
  }
  if (exists && !TakeOver(fd, old)) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return WriteInPlace(path, bytes);
  }

  bool whole = WriteAllFromStart(fd, bytes) && Sync(fd);
  whole = (::close(fd) == 0) && whole;
  if (whole && ::rename(temporary.c_str(), path.c_str()) == 0) {
    SyncFolderOf(path);
    return RewriteResult::kWritten;
  }
  ::unlink(temporary.c_str());
  return RewriteResult::kWriteFailed;
}

}  // namespace qn::kvdoor

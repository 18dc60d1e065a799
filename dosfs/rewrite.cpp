#include "dosfs/rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "dosfs/links.h"
#include "dosfs/new_file.h"
#include "dosfs/open_file.h"
#include "dosfs/temporary.h"

namespace dosfs {

namespace {

// The errno of a transfer that stopped short: a write that moved nothing left no errno
// of its own, which only a full disk does.
int ShortTransferError() { return errno != 0 ? errno : ENOSPC; }

// Gives the new file the old one's owner, group and permission bits; false where this
// user may not, as with a file of another user, which only root may give away. The
// game, perhaps under another user, must still be able to open the file for writing.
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

}  // namespace

std::size_t WriteAt(int fd, const uint8_t* data, std::size_t size, int64_t pos) {
  std::size_t done = 0;
  errno = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(pos + static_cast<int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::size_t ReadAt(int fd, uint8_t* data, std::size_t size, int64_t pos) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, data + done, size - done, static_cast<off_t>(pos + static_cast<int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool Sync(int fd) {
  if (::fsync(fd) == 0) return true;
  return errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
}

void SyncFolder(int folder) {
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

Rewrite::Rewrite(Rewrite&& other) noexcept
    : folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      temp_(std::exchange(other.temp_, {})),
      contents_(std::move(other.contents_)),
      options_(std::move(other.options_)),
      pending_(std::exchange(other.pending_, false)),
      committed_(std::exchange(other.committed_, false)) {}

Rewrite& Rewrite::operator=(Rewrite&& other) noexcept {
  if (this != &other) {
    Discard();
    folder_ = std::move(other.folder_);
    name_ = std::move(other.name_);
    temp_ = std::exchange(other.temp_, {});
    contents_ = std::move(other.contents_);
    options_ = std::move(other.options_);
    pending_ = std::exchange(other.pending_, false);
    committed_ = std::exchange(other.committed_, false);
  }
  return *this;
}

Rewrite::~Rewrite() { Discard(); }

void Rewrite::Discard() {
  if (!temp_.empty()) ::unlinkat(folder_.get(), temp_.c_str(), 0);
  temp_.clear();
  pending_ = false;
}

Failure Rewrite::Stage(int at, const std::string& path, std::span<const uint8_t> bytes, RewriteOptions options) {
  Discard();
  committed_ = false;
  options_ = std::move(options);
  if (const int err = Injected(Step::Create)) return {Step::Create, err};

  Target target = Resolve(path, at);
  if (target.error != 0) return {Step::Create, target.error};
  if (!target.exists && target.throughLink) return {Step::Create, EACCES};  // never made through a link
  const struct stat& old = target.st;
  if (target.exists) {
    // Replacing a file by a rename would succeed where opening it for writing fails;
    // keep the refusals that opening gives.
    if (!S_ISREG(old.st_mode)) return {Step::Create, S_ISDIR(old.st_mode) ? EISDIR : EACCES};
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return {Step::Create, EACCES};
    if (::faccessat(target.folder.get(), target.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
      return {Step::Create, errno};
    }
  }
  folder_ = std::move(target.folder);
  name_ = target.name;
  contents_.assign(bytes.begin(), bytes.end());
  pending_ = true;
  const auto inPlace = [&]() -> Failure {
    Discard();
    pending_ = true;
    return {};
  };
  // A new file would part the other names of the old one from it.
  if (target.exists && old.st_nlink > 1) return inPlace();
  const bool sameSize = target.exists && static_cast<std::size_t>(old.st_size) == contents_.size();
  const auto failed = [&](Step step, int err) -> Failure {
    if (options_.inPlaceWhenFull && sameSize && (err == ENOSPC || err == EDQUOT)) return inPlace();
    Discard();
    return {step, err};
  };

  std::string temp;
  const int fd = CreateTemporary(name_, temp, 0600, folder_.get());
  if (fd < 0) {
    // A folder we may not write to, holding a file we may.
    if (target.exists && (errno == EACCES || errno == EPERM)) return inPlace();
    return failed(Step::Create, errno);
  }
  temp_ = temp;  // from here on a failure removes it
  // The new file's time stamp is the file system's now, looked at the way the stale
  // files' stamps are.
  if (struct stat made {}; ::fstatat(folder_.get(), temp_.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0) {
    RemoveStaleTemporaries(name_, made.st_mtime, folder_.get());
  }
  if (!target.exists) {
    ShareNewFile(fd, folder_.get());
  } else if (!TakeOver(fd, old)) {
    ::close(fd);
    return inPlace();
  }
  int err = Injected(Step::Write);
  if (err == 0 && WriteAt(fd, contents_.data(), contents_.size(), 0) != contents_.size()) err = ShortTransferError();
  if (err != 0) {
    ::close(fd);
    return failed(Step::Write, err);
  }
  err = Injected(Step::Sync);
  if (err == 0 && !Sync(fd)) err = errno;
  if (err != 0) {
    ::close(fd);
    return failed(Step::Sync, err);
  }
  err = ::close(fd) != 0 ? errno : 0;
  if (const int injected = Injected(Step::Close)) err = injected;
  if (err != 0) return failed(Step::Close, err);
  return {};
}

Failure Rewrite::Commit() {
  if (committed_) return {};
  if (!pending_) return {Step::Open, EBADF};  // nothing staged: nothing may be reported as written
  if (temp_.empty()) {
    const Failure f = WriteInPlace();
    if (!f) committed_ = true;
    return f;
  }
  if (const int err = Injected(Step::Rename)) return {Step::Rename, err};
  if (::renameat(folder_.get(), temp_.c_str(), folder_.get(), name_.c_str()) != 0) return {Step::Rename, errno};
  temp_.clear();
  committed_ = true;
  SyncFolder(folder_.get());
  return {};
}

std::string Rewrite::HandOver() {
  if (temp_.empty()) return {};
  pending_ = false;
  committed_ = true;
  return std::exchange(temp_, {});
}

// Overwrites the file from its start without emptying it first, then cuts it to its new
// length: at no moment is it shorter than the new contents, and a file that keeps its
// size needs no new disk blocks.
Failure Rewrite::WriteInPlace() {
  if (const int err = Injected(Step::Open)) return {Step::Open, err};
  const int fd = OpenRegular(name_, O_WRONLY | (options_.recreateInPlace ? O_CREAT : 0), 0666, folder_.get());
  if (fd < 0) return {Step::Open, errno};
  const auto fail = [&](Step step, int err) -> Failure {
    ::close(fd);
    return {step, err};
  };
  int err = Injected(Step::Write);
  if (err == 0 && WriteAt(fd, contents_.data(), contents_.size(), 0) != contents_.size()) err = ShortTransferError();
  if (err != 0) return fail(Step::Write, err);
  err = Injected(Step::Truncate);
  if (err == 0 && ::ftruncate(fd, static_cast<off_t>(contents_.size())) != 0) err = errno;
  if (err != 0) return fail(Step::Truncate, err);
  err = Injected(Step::Sync);
  if (err == 0 && !Sync(fd)) err = errno;
  if (err != 0) return fail(Step::Sync, err);
  err = ::close(fd) != 0 ? errno : 0;
  if (const int injected = Injected(Step::Close)) err = injected;
  if (err != 0) return {Step::Close, err};
  return {};
}

}  // namespace dosfs

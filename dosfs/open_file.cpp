#include "dosfs/open_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dosfs/new_file.h"

namespace dosfs {

namespace {

int NotARegularFile(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EACCES; }

int Failed(int fd, int err) {
  if (fd >= 0) ::close(fd);
  errno = err;
  return -1;
}

// Checks what was opened and makes it blocking; a FIFO is opened without blocking, so
// that one put here since the look cannot hold the open.
int Finish(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Failed(fd, errno);
  if (!S_ISREG(st.st_mode)) return Failed(fd, NotARegularFile(st.st_mode));
  const int status = ::fcntl(fd, F_GETFL);
  if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) return Failed(fd, errno);
  return fd;
}

// A link put at the name since it was looked at fails O_NOFOLLOW with ELOOP: refused.
int OpenError() { return errno == ELOOP ? EACCES : errno; }

}  // namespace

int OpenTarget(const Target& target, int flags, mode_t mode) {
  if (target.error != 0) return Failed(-1, target.error);
  const int base = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  if (target.exists) {
    // A FIFO, a device or a folder is not even opened: opening some devices does things.
    if (!S_ISREG(target.st.st_mode)) return Failed(-1, NotARegularFile(target.st.st_mode));
    const int fd = ::openat(target.folder.get(), target.name.c_str(), (flags & ~O_CREAT) | base);
    return fd < 0 ? Failed(-1, OpenError()) : Finish(fd);
  }
  if ((flags & O_CREAT) == 0) return Failed(-1, ENOENT);
  if (target.throughLink) return Failed(-1, EACCES);  // never made through a link
  // Made new and private, then given its modes: no one else can open it in between.
  const int fd = ::openat(target.folder.get(), target.name.c_str(), (flags & ~O_TRUNC) | O_EXCL | base, 0600);
  if (fd < 0) return Failed(-1, errno == EEXIST ? EAGAIN : OpenError());
  ShareNewFile(fd, target.folder.get(), mode);
  return Finish(fd);
}

int OpenRegular(const std::string& path, int flags, mode_t mode, int at) {
  // A file made under the name between the look and the create is looked at again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = OpenTarget(Resolve(path, at), flags, mode);
    if (fd >= 0 || errno != EAGAIN) return fd;
  }
  errno = EACCES;
  return -1;
}

}  // namespace dosfs

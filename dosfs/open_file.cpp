#include "dosfs/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dosfs/links.h"

namespace dosfs {

namespace {

int NotARegularFile(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EACCES; }

}  // namespace

int OpenRegular(const std::string& path, int flags, mode_t mode) {
  const Target target = Resolve(path);
  if (target.error != 0) {
    errno = target.error;
    return -1;
  }
  // A FIFO, a device or a folder is not even opened: opening some devices does things.
  if (target.exists && !S_ISREG(target.st.st_mode)) {
    errno = NotARegularFile(target.st.st_mode);
    return -1;
  }
  if (!target.exists && target.throughLink && (flags & O_CREAT) != 0) {
    errno = EACCES;
    return -1;
  }
  // Non-blocking, so that a FIFO put here since the check cannot hold the open.
  const int fd = ::open(target.path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISREG(st.st_mode) ? errno : NotARegularFile(st.st_mode);
    ::close(fd);
    errno = err;
    return -1;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace dosfs

#include "dosfs/new_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace dosfs {

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

void ShareNewFile(int fd, int folder, mode_t mode) {
  mode_t wanted = mode & ~CurrentUmask() & 0777;
  struct stat dir {};
  if (::fstat(folder, &dir) == 0 && (dir.st_mode & S_IWGRP) != 0) {
    wanted |= S_IRGRP | S_IWGRP;
    struct stat file {};
    // A folder without the set-group-ID bit gives a new file the creator's group.
    if (::fstat(fd, &file) == 0 && file.st_gid != dir.st_gid) (void)::fchown(fd, static_cast<uid_t>(-1), dir.st_gid);
  }
  (void)::fchmod(fd, wanted);
}

}  // namespace dosfs

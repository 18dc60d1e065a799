#include "dosfs/new_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace dosfs {

namespace {

// The process's umask. Reading it means setting it, so it is set back at once; both
// programs run one thread.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

namespace {

// `mode` less the umask, plus `groupBits` and the folder's group where that group may
// write the folder.
void Share(int fd, int folder, mode_t mode, mode_t groupBits) {
  mode_t wanted = mode & ~CurrentUmask() & 0777;
  struct stat dir {};
  if (::fstat(folder, &dir) == 0 && (dir.st_mode & S_IWGRP) != 0) {
    wanted |= groupBits;
    struct stat file {};
    // A folder without the set-group-ID bit gives a new file the creator's group.
    if (::fstat(fd, &file) == 0 && file.st_gid != dir.st_gid) (void)::fchown(fd, static_cast<uid_t>(-1), dir.st_gid);
  }
  (void)::fchmod(fd, wanted);
}

}  // namespace

void ShareNewFile(int fd, int folder, mode_t mode) { Share(fd, folder, mode, S_IRGRP | S_IWGRP); }

void ShareNewFolder(int fd, int folder) { Share(fd, folder, 0770, S_IRWXG); }

}  // namespace dosfs

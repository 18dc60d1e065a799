// Which symbolic links a program follows in a folder that others may write to.
//
// A member of a game directory's group can put a link there under a game file's name,
// pointing at a file of the user who runs the program (a sysop's ~/.bashrc, a file
// only root may write). So a link is followed only when it belongs to the user running
// the program, to root, or to the owner of the folder that holds it: the rule Linux
// applies in sticky folders. A chain of links is checked link by link.
#pragma once

#include <sys/stat.h>

#include <string>

namespace dosfs {

struct Target {
  int error = 0;             // 0, or why the name may not be used: EACCES for a link of
                             // another user, ELOOP for a chain of links without end
  std::string path;          // the name itself, or the entry the links lead to; no link
  bool exists = false;       // `path` is there, and `st` is what lstat says of it
  bool throughLink = false;  // `path` was reached through at least one link
  struct stat st {};
};

// True when the link `link` (as lstat saw it) at `path` may be followed.
bool MayFollow(const std::string& path, const struct stat& link);

// Where `path` leads under the rule above. The entry it gives is no link, so it is
// opened with O_NOFOLLOW: a link put there afterwards makes the open fail.
Target Resolve(const std::string& path);

}  // namespace dosfs

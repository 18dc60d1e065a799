// Where a name in a folder that others may write to leads, one part at a time.
//
// A member of a game directory's group can put a link there under a game file's name,
// pointing at a file of the user who runs the program (a sysop's ~/.bashrc, a file only
// root may write), or swap a folder that a link of the sysop's passes through. So the
// kernel is never left to follow a link: each part of a name is looked at on its own,
// from the folder before it, and
//   - a link is followed only when it belongs to the user running the program or to root
//     (trust.h), checked link by link along a chain;
//   - once a link was followed, each folder entered must be one that only that user or
//     root can change;
//   - the folder that holds the entry is kept open, so the entry is opened, created,
//     renamed or erased in that very folder even if a name on the way is swapped later.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "dosfs/fd.h"

namespace dosfs {

struct Target {
  int error = 0;             // 0, or why the name may not be used: EACCES for a link of
                             // another user or a folder others can change, ELOOP for a
                             // chain of links without end, ENOENT or ENOTDIR for a
                             // missing folder on the way
  Fd folder;                 // the folder that holds `name` (opened as a path only)
  std::string name;          // the entry of `folder`; never a link
  std::string path;          // where that is, for messages
  bool exists = false;       // `name` is there, and `st` is what lstat says of it
  bool throughLink = false;  // reached through at least one link
  struct stat st {};
};

// Where `path` leads under the rules above. A relative path starts in the folder `at`
// (the current one by default).
Target Resolve(const std::string& path, int at = AT_FDCWD);

}  // namespace dosfs

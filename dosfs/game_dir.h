// The game directory, opened once and checked before anything in it is used.
//
// The game directory itself may be writable by its group: that is what sharing it with
// the BBS's account and the sysop means. The folders above it may not be. Whoever can
// change one of them can rename the game directory away and put a folder of their own
// in its place, full of links to the files of whoever runs the programs next. So, as
// OpenSSH does for its configuration, every folder from / down to the game directory's
// parent must belong to root, to the user running the program or to the game
// directory's owner, and be writable by no one else unless it has the sticky bit. A
// link on the way is followed only as links.h allows.
#pragma once

#include <sys/stat.h>

#include <string>

#include "dosfs/fd.h"
#include "dosfs/links.h"

namespace dosfs {

struct GameDir {
  Fd folder;           // opened as a path only; every game file is reached from it
  std::string path;    // as the user gave it
  struct stat st {};
  int error = 0;       // errno when it could not be opened (ENOENT, ENOTDIR, EACCES, ...)
  std::string unsafe;  // empty, or which folder above it is at fault and why
  std::string unsafeFolder;  // that folder, or link

  bool usable() const { return error == 0 && unsafe.empty(); }
};

GameDir OpenGameDir(const std::string& path);

// Names for messages: the user or group of that number, or the number itself.
std::string UserName(uid_t uid);
std::string GroupName(gid_t gid);

// Why the file that says where the programs read from (KVDOOR's setup file), opened on
// `fd` through `target`, may not be used; empty when it may. It must belong to the
// user running the program or to root, be writable by no one else, and lie in the game
// directory or in a folder that passes the rule above and that only those users can
// change: otherwise any member of the group, or the account owning the game directory,
// could make the program read a file of their choosing in the user's name.
std::string UntrustedSetupFile(int fd, const Target& target, const GameDir& game);

}  // namespace dosfs

// The modes of a file that the programs create.
//
// In a game directory shared by a group, every member's runs must be able to rewrite
// every game file: the BBS's account writes DOORFILE.KV, the sysop's edits post notices
// to MESSAGES.QN, cron resets the game. A file one of them creates under a umask of 022
// (root's usual one) would lock the others out. So a file created in a folder its group
// may write gets the folder's group and read and write for it, whatever the umask, as
// a shared repository's files do; elsewhere the umask decides as usual.
#pragma once

#include <sys/types.h>

namespace dosfs {

// Gives the file just created on `fd` in the folder `folder` its modes: `mode` less the
// umask, plus the folder's group and group read and write where that group may write
// the folder. A group this user may not give is left as the system chose.
void ShareNewFile(int fd, int folder, mode_t mode = 0666);

// The same for a folder just made (opened on `fd`): 0770 less the umask, and the
// group's read, write and search where the group may write the folder `folder`.
void ShareNewFolder(int fd, int folder);

}  // namespace dosfs

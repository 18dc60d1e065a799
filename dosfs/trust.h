// Whom a program that works in a folder shared by a group may trust.
//
// The members of a game directory's group, and the account that owns it (often the BBS's,
// the one callers reach), can put anything in it. Only the user who runs the program and
// root are trusted to say where it reads and writes: a symbolic link is followed only
// when one of them made it, and a folder reached through a link is used only when no one
// else can change what it holds. The game directory itself may be writable by its group,
// which is what sharing it means; the folders above it may not, or another account could
// put a folder of its own in its place.
// On Windows (trust_win32.cpp) a file's status has no owner to compare: a reparse point
// (a symbolic link, a junction) is never followed, and the folders this account can open
// are used as the access lists allow; see dosfs/posix_win32.h.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace dosfs {

// True for a link that belongs to the user running the program or to root.
bool MayFollow(const struct stat& link);

// True for a folder in which only its owner can add, remove or rename entries: no write
// bit for its group or for others, or the sticky bit, which keeps others to their own.
bool OnlyOwnerMayChange(const struct stat& folder);

// True for a folder that only the user running the program or root can change.
bool TrustedFolder(const struct stat& folder);

}  // namespace dosfs

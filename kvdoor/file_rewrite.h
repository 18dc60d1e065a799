// Replacing a whole file in a game directory that the BBS's user and the
// sysop may share.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace qn::kvdoor {

// Makes the file at `path` hold exactly `bytes`, the way dosfs::Rewrite
// does: usually a new file beside it renamed over it, with the old file's
// owner, group and permission bits; in place where that would change the
// file for others. Links of other users are not followed and nothing is
// created through a dangling link. An in-place rewrite holds the folder's
// writers' lock (dosfs::FolderLock), so runs at the same time take turns.
//
// Refused, as DOS refused opening them for writing: an existing file this
// process may not write to, one without any write permission bit (DOS's
// read-only attribute, which bound root too), and anything that is not a
// regular file (a folder, a device, a pipe).
//
// Returns 0 when the file holds the bytes, else the system's reason (an errno value),
// or kLockBusy.
int RewriteWholeFile(const std::string& path, std::string_view bytes);

// Another program held the writers' lock for all of kDoorLockWait: any member of the
// group can take it, and a caller waits on KVDOOR, so it waits only a few seconds.
inline constexpr int kLockBusy = -1;
inline constexpr std::chrono::milliseconds kDoorLockWait{5000};

}  // namespace qn::kvdoor

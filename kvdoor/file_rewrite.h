// Replacing a whole file in a game directory that the BBS's user and the
// sysop may share.
#pragma once

#include <string>
#include <string_view>

namespace qn::kvdoor {

enum class RewriteResult {
  kWritten,
  kCannotCreate,  // the file could not be created or opened for writing
  kWriteFailed,   // opened, but not every byte reached the disk
};

// Makes the file at `path` hold exactly `bytes`.
//
// Usually a new file is written and synced beside it and renamed over it,
// carrying the old file's owner, group and permission bits, so a failure
// leaves the old file whole. Where that would change the file for others,
// it is overwritten in place from its start and cut to its new length
// instead: when the new file cannot be given the old owner, group and mode
// (the user may not give files away), when the folder may not be written
// but the file may, and when the file has more than one hard link. A
// symbolic link is followed and the file it leads to is rewritten.
//
// Refused, as DOS refused opening them for writing: an existing file this
// process may not write to, one without any write permission bit (DOS's
// read-only attribute, which bound root too), and anything that is not a
// regular file (a folder, a device, a pipe).
RewriteResult RewriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace qn::kvdoor

/*
 * Judges a link or a folder from its lstat data by its owner and its write and sticky bits.
 */
#include "dosfs/trust.h"

#include <unistd.h>

namespace dosfs {

namespace {

bool OwnerIsRunnerOrRoot(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

}  // namespace

bool MayFollow(const struct stat& link) { return OwnerIsRunnerOrRoot(link); }

bool OnlyOwnerMayChange(const struct stat& folder) {
  // Either no write bit for the group and others, or the sticky bit set.
  return (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (folder.st_mode & S_ISVTX) != 0;
}

bool TrustedFolder(const struct stat& folder) { return OwnerIsRunnerOrRoot(folder) && OnlyOwnerMayChange(folder); }

}  // namespace dosfs

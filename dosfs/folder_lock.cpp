/*
 * Takes the writers' lock on Unix as an exclusive, non-blocking flock on the game directory
 * itself, retried by WaitForLock. A FolderLock keeps the folder's descriptor only while it holds
 * the lock; otherwise the local Fd closes it.
 */
#include "dosfs/folder_lock.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "dosfs/fd.h"

namespace dosfs {

FolderLock::State LockDescriptor(int fd, const LockWait& wait) {
  return WaitForLock([fd] { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }, wait);
}

FolderLock::FolderLock(const std::string& folder, const LockWait& wait, int at) {
  Fd fd(::openat(at, folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return;
  state_ = LockDescriptor(fd.get(), wait);
  if (state_ == State::Held) fd_ = fd.release();
}

std::string BusyLockMessage(const std::string& folder, std::chrono::milliseconds waited) {
  // Rounds up to whole seconds: 1001 ms shows as 2 s, 10000 ms as 10 s.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited + std::chrono::milliseconds(999));
  return "the game directory " + folder + " is locked by another writer (a flock on the folder itself); gave up after " +
         std::to_string(seconds.count()) + " s (lslocks shows who holds it)";
}

}  // namespace dosfs

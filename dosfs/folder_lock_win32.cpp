#include "dosfs/folder_lock.h"

#include <windows.h>

#include "dosfs/fd.h"
#include "dosfs/game_lock.h"

namespace dosfs {

namespace {

// The byte of kGameLockFile each lock takes: Windows locks ranges of a file, not a
// folder, so the game lock and the writers' lock are two bytes of one file.
constexpr DWORD kGameLockByte = 0;
constexpr DWORD kWritersLockByte = 1;

bool TryLockByte(int fd, DWORD byte) {
  OVERLAPPED at{};
  at.Offset = byte;
  const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
  const DWORD error = ::GetLastError();
  errno = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK : qn_errno_of(error);
  return false;
}

}  // namespace

// On Windows the descriptor is the lock folder's kGameLockFile (game_lock.h).
FolderLock::State LockDescriptor(int fd, const LockWait& wait) {
  return WaitForLock([fd] { return TryLockByte(fd, kGameLockByte); }, wait);
}

// The lock file inside the game directory's lock folder, made when missing (never through
// a reparse point: O_NOFOLLOW on each). Without it, no lock is taken, as on a Unix file
// system without flock.
FolderLock::FolderLock(const std::string& folder, const LockWait& wait, int at) {
  const Fd game(::openat(at, folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!game.valid()) return;
  (void)::mkdirat(game.get(), kGameLockFolder, 0700);
  const Fd lockFolder(::openat(game.get(), kGameLockFolder, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!lockFolder.valid()) return;
  Fd file(::openat(lockFolder.get(), kGameLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.valid()) return;
  const int fd = file.get();
  state_ = WaitForLock([fd] { return TryLockByte(fd, kWritersLockByte); }, wait);
  if (state_ == State::Held) fd_ = file.release();
}

std::string BusyLockMessage(const std::string& folder, std::chrono::milliseconds waited) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited + std::chrono::milliseconds(999));
  return "the game directory " + folder + " is locked by another writer (a lock on " + kGameLockFolder + "\\" +
         kGameLockFile + "); gave up after " + std::to_string(seconds.count()) + " s";
}

}  // namespace dosfs

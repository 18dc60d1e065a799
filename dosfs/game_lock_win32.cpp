#include "dosfs/game_lock.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "dosfs/shown.h"
#include "dosfs/temporary.h"

namespace dosfs {

namespace {

// The lock folder's kGameLockFile, made when missing, never through a reparse point.
int OpenLockFile(int folder) {
  return ::openat(folder, kGameLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// The handle QN_GAME_LOCK_FD names (its number, inherited from the process that started
// us), when it is this game's lock file: a descriptor over it, or -1. The starter holds
// the lock with it; Windows gives a lock to a process, so this process cannot take it
// again on the same handle as Unix can, and the handle's being there and this game's is
// what says the starter handed its hold on.
int InheritedLockFile(const GameDir& game) {
  const std::optional<int64_t> number = GameLockVariable();
  if (!number) return -1;
  const HANDLE h = reinterpret_cast<HANDLE>(static_cast<intptr_t>(*number));
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info)) return -1;
  const Fd folder(::openat(game.folder.get(), kGameLockFolder, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat here {};
  if (!folder.valid() || ::fstatat(folder.get(), kGameLockFile, &here, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(here.st_mode) || here.st_dev != info.dwVolumeSerialNumber ||
      here.st_ino != ((static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow)) {
    return -1;
  }
  // A descriptor of our own over a copy of the handle: closing it leaves the starter's.
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return -1;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(copy), 0);
  if (fd < 0) ::CloseHandle(copy);
  return fd;
}

}  // namespace

GameLock GameLock::Take(const GameDir& game, const GameHolder& me, const LockWait& wait) {
  GameLock lock;
  lock.state_ = State::Refused;
  if (!game.usable()) {
    lock.problem_ = game.error != 0 ? Shown(game.path) + ": " + std::strerror(game.error) : game.unsafe;
    return lock;
  }
  if (const int inherited = InheritedLockFile(game); inherited >= 0) {
    lock.state_ = State::Inherited;
    lock.lockFile_ = inherited;
    return lock;
  }
  Fd folder = OpenGameLockFolder(game, lock.problem_);
  if (!folder.valid()) return lock;
  Fd file(OpenLockFile(folder.get()));
  if (!file.valid()) {
    const int error = errno;
    lock.problem_ = Shown(GameLockPath(game) + "\\" + kGameLockFile) +
                    (error == ELOOP ? std::string(" is a link (a reparse point), not the game lock's file: it is not used; remove it and try again")
                                    : " cannot be opened: " + std::string(std::strerror(error)));
    return lock;
  }
  switch (LockDescriptor(file.get(), wait)) {
    case FolderLock::State::Held:
      lock.state_ = State::Held;
      lock.fd_ = folder.release();
      lock.lockFile_ = file.release();
      RemoveStaleTemporaries(kGameHolderNote, std::time(nullptr), lock.fd_);
      WriteHolderNote(lock.fd_, me);
      return lock;
    case FolderLock::State::Busy:
      lock.state_ = State::Busy;
      lock.holder_ = AwaitHolderNote(folder.get());
      return lock;
    case FolderLock::State::Unlocked:
      break;
  }
  lock.problem_ = Shown(GameLockPath(game)) + " cannot be locked: " + std::strerror(errno) +
                  " (the file system gives no byte-range locks; put the game directory on a local disk)";
  return lock;
}

void GameLock::Release() {
  if (state_ == State::Held) {
    if (fd_ >= 0) ::unlinkat(fd_, kGameHolderNote, 0);
    if (passedOn_) ::unsetenv(kGameLockVariable);
    if (lockFile_ >= 0) ::close(lockFile_);  // closing the lock file gives the lock back
    if (fd_ >= 0) ::close(fd_);
  } else if (state_ == State::Inherited && lockFile_ >= 0) {
    ::close(lockFile_);  // our copy; the starter's handle, and its hold, stay
  }
  fd_ = -1;
  lockFile_ = -1;
  state_ = State::None;
}

// The lock file's handle is made inheritable and its number put in QN_GAME_LOCK_FD; a
// program started with inherited handles (CreateProcess's bInheritHandles) finds it.
void GameLock::PassOn() {
  if (!held() || lockFile_ < 0) return;
  const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(lockFile_));
  if (!::SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return;
  ::setenv(kGameLockVariable, std::to_string(reinterpret_cast<intptr_t>(h)).c_str(), 1);
  passedOn_ = true;
}

}  // namespace dosfs

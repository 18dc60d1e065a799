#include "dosfs/game_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <utility>

#include "dosfs/new_file.h"
#include "dosfs/shown.h"
#include "dosfs/temporary.h"

namespace dosfs {

namespace {

// The descriptor QN_GAME_LOCK_FD names, when it is this game's lock folder; -1 otherwise.
int InheritedDescriptor(const GameDir& game) {
  const std::optional<int64_t> number = GameLockVariable();
  if (!number || *number > 1000000) return -1;
  const int fd = static_cast<int>(*number);
  struct stat held {}, here {};
  if (::fstat(fd, &held) != 0 || !S_ISDIR(held.st_mode)) return -1;
  if (::fstatat(game.folder.get(), kGameLockFolder, &here, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(here.st_mode) ||
      here.st_dev != held.st_dev || here.st_ino != held.st_ino) {
    return -1;
  }
  // The starter's lock is on the same open folder: taking it again on this descriptor
  // succeeds at once. Failing, someone else holds it, and the descriptor is no hold.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return -1;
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
  if (const int inherited = InheritedDescriptor(game); inherited >= 0) {
    lock.state_ = State::Inherited;
    lock.fd_ = inherited;
    return lock;
  }
  Fd folder = OpenGameLockFolder(game, lock.problem_);
  if (!folder.valid()) return lock;
  switch (LockDescriptor(folder.get(), wait)) {
    case FolderLock::State::Held:
      lock.state_ = State::Held;
      lock.fd_ = folder.release();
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
                  " (the file system gives no flock; put the game directory on a local file system)";
  return lock;
}

void GameLock::Release() {
  if (state_ == State::Held && fd_ >= 0) {
    ::unlinkat(fd_, kGameHolderNote, 0);
    if (passedOn_) ::unsetenv(kGameLockVariable);
    ::close(fd_);  // the last descriptor of ours gives the lock back
  }
  // An inherited descriptor stays open: it is the starter's hold, and the variable still
  // names it for the next Take of this process.
  fd_ = -1;
  state_ = State::None;
}

void GameLock::PassOn() {
  if (!held() || fd_ < 0) return;
  const int flags = ::fcntl(fd_, F_GETFD);
  if (flags >= 0) (void)::fcntl(fd_, F_SETFD, flags & ~FD_CLOEXEC);
  ::setenv(kGameLockVariable, std::to_string(fd_).c_str(), 1);
  passedOn_ = true;
}

}  // namespace dosfs

// The bounded wait for a lock, and a held lock's life, the same on every system.
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "dosfs/folder_lock.h"

namespace dosfs {

namespace {

constexpr std::chrono::milliseconds kRetryEvery{50};

}  // namespace

FolderLock::State WaitForLock(const std::function<bool()>& tryOnce, const LockWait& wait) {
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + wait.limit;
  bool told = false;
  struct EndOfWait {
    const LockWait& wait;
    const bool& told;
    ~EndOfWait() {
      if (told && wait.ended) wait.ended();
    }
  } endOfWait{wait, told};
  for (;;) {
    if (tryOnce()) return FolderLock::State::Held;
    if (errno != EWOULDBLOCK && errno != EINTR) return FolderLock::State::Unlocked;  // a file system without locks
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return FolderLock::State::Busy;
    if (!told && now - start >= wait.announceAfter) {
      told = true;
      if (wait.waiting) wait.waiting();
    }
    if (wait.poll) wait.poll();
    std::this_thread::sleep_for(kRetryEvery);
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the folder gives the lock back
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(std::exchange(other.state_, State::Unlocked)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    state_ = std::exchange(other.state_, State::Unlocked);
  }
  return *this;
}

}  // namespace dosfs

#include "dosfs/folder_lock.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "dosfs/fd.h"

namespace dosfs {

namespace {

constexpr std::chrono::milliseconds kRetryEvery{50};

}  // namespace

FolderLock::State LockDescriptor(int fd, const LockWait& wait) {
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
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return FolderLock::State::Held;
    if (errno != EWOULDBLOCK && errno != EINTR) return FolderLock::State::Unlocked;  // a file system without flock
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

FolderLock::FolderLock(const std::string& folder, const LockWait& wait, int at) {
  Fd fd(::openat(at, folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return;
  state_ = LockDescriptor(fd.get(), wait);
  if (state_ == State::Held) fd_ = fd.release();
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

std::string BusyLockMessage(const std::string& folder, std::chrono::milliseconds waited) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited + std::chrono::milliseconds(999));
  return "the game directory " + folder + " is locked by another writer (a flock on the folder itself); gave up after " +
         std::to_string(seconds.count()) + " s (lslocks shows who holds it)";
}

}  // namespace dosfs

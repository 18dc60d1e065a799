#include "dosfs/folder_lock.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace dosfs {

namespace {

constexpr std::chrono::milliseconds kRetryEvery{50};

}  // namespace

FolderLock::FolderLock(const std::string& folder, const LockWait& wait, int at) {
  const int fd = ::openat(at, folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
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
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      state_ = State::Held;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;  // a file system without flock
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      state_ = State::Busy;
      break;
    }
    if (!told && now - start >= wait.announceAfter) {
      told = true;
      if (wait.waiting) wait.waiting();
    }
    try {
      if (wait.poll) wait.poll();
    } catch (...) {
      ::close(fd);
      throw;
    }
    std::this_thread::sleep_for(kRetryEvery);
  }
  ::close(fd);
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

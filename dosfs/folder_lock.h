// The lock our own writers take in turn on a game directory.
//
// An advisory flock on the folder itself: it needs no file of its own in the folder and
// outlives every rename of the files in it. Only these programs take it; the DOS game
// does not, and readers need none, since every whole-file rewrite puts the new file in
// place in one step.
//
// Windows cannot lock a folder: there the lock is LockFileEx on the second byte of the
// game lock's file, KVDOOR.LCK\LOCK (game_lock.h), made when missing; without it no lock
// is taken, as on a Unix file system without flock.
//
// Any member of the folder's group can take the lock too, and hold it for ever. So a
// writer waits for it only so long, and never without a word: it says that it waits,
// and gives up after its limit, naming the lock.
#pragma once

#include <fcntl.h>

#include <chrono>
#include <functional>
#include <string>

namespace dosfs {

// The entry of a game directory that the writers' lock leaves there: none on Unix (the
// lock is on the folder itself); on Windows the lock folder holding the locked file,
// which stays, since taking it away could not be done without letting a writer that
// opened it in the meantime go on unlocked.
#ifdef _WIN32
inline constexpr const char* kWritersLockEntry = "KVDOOR.LCK";
#else
inline constexpr const char* kWritersLockEntry = "";
#endif

struct LockWait {
  std::chrono::milliseconds limit{10000};
  // Called once when the lock has been held by another for `announceAfter`: runs at the
  // same time take turns in a few milliseconds, and need not say so.
  std::function<void()> waiting;
  std::chrono::milliseconds announceAfter{1000};
  // Called between tries; it may throw to end the wait at once (a signal, say).
  std::function<void()> poll;
  // Called once when a wait that `waiting` announced is over, whatever its end.
  std::function<void()> ended;
};

class FolderLock {
 public:
  enum class State {
    Unlocked,  // the folder could not be opened for reading: there is no lock to take,
               // and the caller goes on as before (every rewrite still leaves each file
               // whole)
    Held,
    Busy,      // another held it for the whole wait
  };

  FolderLock() = default;
  // Waits until the lock on `folder` (a path relative to the folder `at`, "" for that
  // folder itself) is ours, as `wait` says.
  explicit FolderLock(const std::string& folder, const LockWait& wait = {}, int at = AT_FDCWD);
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State state() const { return state_; }
  bool held() const { return state_ == State::Held; }
  bool busy() const { return state_ == State::Busy; }

 private:
  int fd_ = -1;
  State state_ = State::Unlocked;
};

// Takes flock(LOCK_EX) on the open `fd` as `wait` says: Held, Busy after the wait, or
// Unlocked on a file system without flock. A `poll` that throws ends the wait.
FolderLock::State LockDescriptor(int fd, const LockWait& wait);

// Calls `tryOnce` until it takes the lock (true) or the wait is over, as `wait` says. A
// false with errno EWOULDBLOCK or EINTR is another holder; any other errno is a file
// system without locks (Unlocked).
FolderLock::State WaitForLock(const std::function<bool()>& tryOnce, const LockWait& wait);

// What a writer says when it gives up: which lock, and who can hold it.
std::string BusyLockMessage(const std::string& folder, std::chrono::milliseconds waited);

}  // namespace dosfs

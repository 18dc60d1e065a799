// The lock our own writers take in turn on a game directory.
//
// An advisory flock on the folder itself: it needs no file of its own in the folder and
// outlives every rename of the files in it. Only these programs take it; the DOS game
// does not, and readers need none, since every whole-file rewrite puts the new file in
// place in one step.
#pragma once

#include <string>

namespace dosfs {

class FolderLock {
 public:
  FolderLock() = default;
  // Waits until the lock on `folder` ("" for the current one) is ours. A folder that
  // cannot be opened for reading cannot be locked; held() then says so, and the caller
  // goes on unlocked as before: every rewrite still leaves each file whole.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace dosfs

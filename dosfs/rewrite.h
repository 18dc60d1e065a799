// Whole-file rewrites in a game directory that the BBS's user, the sysop and cron jobs
// may share, so that a file ends up either wholly old or wholly new.
//
// The usual way writes the new contents beside the file under a temporary name
// (temporary.h) and syncs them; Commit renames them over the file in one step. A
// rewrite dropped before Commit takes its temporary file with it, so several files can
// be prepared first and put in place together, and a full disk or a crash leaves the
// old file as it was. The temporary file is made private to this user, then given the
// old file's owner, group and permission bits (a new file's modes come from
// new_file.h), and only then renamed. A name is followed as links.h allows, so a link
// stays a link and the file it leads to is the one rewritten; a link that leads nowhere
// is refused, never created through. Temporary files that a killed run of this user
// left beside the file are removed.
//
// Where that cannot be done without changing what the file is to others, the file is
// rewritten in place on Commit instead: overwritten from its start without being
// emptied first, cut to its new length and synced. That is the way when the new file
// could not be given the old owner, group and mode (the game runs as another user than
// the sysop), when the folder may not be written while the file may, and when the file
// has more than one hard link.
//
// On Windows the rename is ReplaceFileW (or MoveFileExW with MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_WRITE_THROUGH where it cannot), after the new contents were flushed
// (FlushFileBuffers) and given the old file's hidden, system and archive attributes;
// DOS's read-only attribute is the lack of write bits (dosfs/posix_win32.h).
//
// Refused, as DOS refused opening them for writing: an existing file this process may
// not write to, one without any write permission bit (DOS's read-only attribute, which
// bound root too), and anything that is not a regular file.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "dosfs/fd.h"

namespace dosfs {

// The system calls of a file operation, as a fault seam names them.
enum class Step { Open, Create, Read, Write, Size, Truncate, Sync, Rename, Erase, Close };

// A test seam: asked before each system call of a rewrite (after it for a close); a
// non-zero errno makes that call fail with it, and the failure then takes the same road
// a real one takes.
using FaultSeam = std::function<int(Step)>;

// What went wrong, at which call; `error` 0 when nothing did.
struct Failure {
  Step step = Step::Open;
  int error = 0;
  explicit operator bool() const { return error != 0; }
};

struct RewriteOptions {
  // An in-place rewrite makes the file again if it was erased after it was staged (a
  // reset erases its event file before it puts the new one in place).
  bool recreateInPlace = false;
  // A file that keeps its size is rewritten in place when the disk has no room for the
  // copy beside it: overwriting it needs no new disk blocks.
  bool inPlaceWhenFull = false;
  FaultSeam faults;
};

class Rewrite {
 public:
  Rewrite() = default;
  Rewrite(Rewrite&& other) noexcept;
  Rewrite& operator=(Rewrite&& other) noexcept;
  ~Rewrite();
  Rewrite(const Rewrite&) = delete;
  Rewrite& operator=(const Rewrite&) = delete;

  // Prepares the rewrite of the file at `path` (relative to the folder `at`) with
  // `bytes`. The failures of an open (a refused file, a temporary file the folder has no
  // room for) are at Step::Create.
  Failure Stage(int at, const std::string& path, std::span<const uint8_t> bytes, RewriteOptions options = {});
  Failure Stage(const std::string& path, std::span<const uint8_t> bytes, RewriteOptions options = {}) {
    return Stage(AT_FDCWD, path, bytes, std::move(options));
  }
  // Puts the new contents in place. Once it succeeded, a second Commit does nothing.
  Failure Commit();

  bool inPlace() const { return temp_.empty(); }
  // The staged copy's entry beside the file ("" in place), given over to a change note
  // (change_note.h): from here on the note's change puts it in place, and this rewrite
  // neither renames nor removes it.
  std::string HandOver();
  const std::string& temporary() const { return temp_; }

 private:
  Failure WriteInPlace();
  int Injected(Step step) const { return options_.faults ? options_.faults(step) : 0; }
  void Discard();

  Fd folder_;          // the folder of the file itself, a link's target's when the name was a link
  std::string name_;   // the file's entry in it
  std::string temp_;   // the prepared file's entry beside it; empty for an in-place rewrite
  std::vector<uint8_t> contents_;  // kept for an in-place rewrite
  RewriteOptions options_;
  bool pending_ = false;    // staged, not yet in place
  bool committed_ = false;  // in place
};

// Writes the whole buffer at `pos`; the bytes written before a failure or a full disk.
std::size_t WriteAt(int fd, const uint8_t* data, std::size_t size, int64_t pos);
// Reads up to `size` bytes at `pos`; fewer at the end of the file or on a failure.
std::size_t ReadAt(int fd, uint8_t* data, std::size_t size, int64_t pos);
// fsync that counts a file system that cannot sync as synced.
bool Sync(int fd);
// Makes a rename into the folder `folder` durable; a folder that cannot be synced is no
// failure.
void SyncFolder(int folder);

}  // namespace dosfs

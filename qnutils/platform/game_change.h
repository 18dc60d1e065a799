// A change of several game files made all or nothing (dosfs/change_note.h): a reset, the
// empire editor's save. The new files are staged first (StagedFile); Commit writes the
// note of the whole change, erases, renames the staged copies into place and removes the
// note. Killed at any step, the next run that takes the game lock finishes it.
//
// A file staged to be rewritten in place (the disk had no room for a copy, or the copy
// could not be given the old file's owner) has no copy to rename: it is written after
// the renames, and a run killed while it writes leaves that one file as a rewrite in
// place leaves it. A change with nothing to rename writes no note.
#pragma once

#include <source_location>
#include <string>
#include <vector>

#include "platform/dos_file.h"

namespace qn {

class GameChange {
 public:
  explicit GameChange(const DosFiles& files) : files_(files) {}

  void Add(StagedFile&& file) { staged_.push_back(std::move(file)); }
  // Erased before the staged files are put in place; a file that cannot be erased is left.
  void Erase(std::string name) { erased_.push_back(std::move(name)); }

  // Failures are run-time errors with the DOS code of the failed step, as a rewrite's
  // are; after a failed rename the note stays for the next run to finish.
  void Commit(std::source_location where = std::source_location::current());

 private:
  const DosFiles& files_;
  std::vector<StagedFile> staged_;
  std::vector<std::string> erased_;
};

}  // namespace qn

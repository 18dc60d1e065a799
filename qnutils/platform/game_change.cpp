#include "platform/game_change.h"

#include <algorithm>
#include <cerrno>

#include "dosfs/change_note.h"
#include "platform/runtime.h"

namespace qn {

void GameChange::Commit(std::source_location where) {
  const DosFiles::WriteLock lock(files_);
  const int folder = files_.FolderFd();
  if (folder < 0) RaiseFileError(files_.CodeOf(errno, dosfs::kChangeNoteFile), dosfs::kChangeNoteFile, where);
  const dosfs::FileFaultSeam faults = [this](FileOp op, const std::string& file) { return files_.Injected(op, file); };

  dosfs::ChangeNote note;
  for (const StagedFile& file : staged_) {
    if (!file.rewrite_.inPlace()) note.renamed.push_back({file.name_, file.rewrite_.temporary()});
  }
  // A file its staged copy replaces is not erased first: the rename does it in one step.
  for (const std::string& name : erased_) {
    const bool replaced = std::any_of(note.renamed.begin(), note.renamed.end(),
                                      [&](const dosfs::ChangeNote::Rename& r) { return dosfs::SameDosName(r.file, name); });
    if (!replaced) note.erased.push_back(name);
  }
  // Without a copy to rename the folder may well be read-only (every file is then
  // rewritten in place, which no note can make whole): no note.
  const bool noted = !note.renamed.empty();
  if (const dosfs::Failure f = noted ? dosfs::WriteChangeNote(folder, note, faults) : dosfs::Failure{}) {
    RaiseFileError(files_.CodeOf(f, dosfs::kChangeNoteFile), dosfs::kChangeNoteFile, where);
  }
  // The note's change puts the copies in place from here on, also after a failure.
  for (StagedFile& file : staged_) (void)file.rewrite_.HandOver();
  std::string file;
  if (const dosfs::Failure f = dosfs::ApplyChange(folder, note, faults, &file)) {
    RaiseFileError(files_.CodeOf(f, file), file, where);
  }
  // The copies handed over are in place: only the files rewritten in place are left.
  for (StagedFile& staged : staged_) staged.Commit(where);
  // A note that cannot be removed is finished again, doing nothing, by the next run.
  if (noted) (void)dosfs::RemoveChangeNote(folder, faults);
}

}  // namespace qn

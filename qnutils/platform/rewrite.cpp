// Whole-file rewrites of the game's files (see StagedFile), with the DOS codes of their
// failures and the test seam asked before each system call.
#include <cerrno>

#include "platform/dos_file.h"
#include "platform/runtime.h"

namespace qn {

StagedFile DosFiles::Stage(std::string_view name, std::span<const uint8_t> contents, std::source_location where) {
  std::optional<StagedFile> staged = StageOrFull(name, contents, false, where);
  return std::move(*staged);
}

std::optional<StagedFile> DosFiles::StageUnlessFull(std::string_view name, std::span<const uint8_t> contents,
                                                    std::source_location where) {
  return StageOrFull(name, contents, true, where);
}

std::optional<StagedFile> DosFiles::StageOrFull(std::string_view name, std::span<const uint8_t> contents,
                                                bool fullIsNothing, std::source_location where) {
  StagedFile staged(*this, std::string(name));
  dosfs::RewriteOptions options;
  options.recreateInPlace = true;  // a reset erases EVENTS.QN after it was staged
  // A full disk is no worse than rewriting the file where it is, the way DOS did.
  options.inPlaceWhenFull = true;
  options.faults = [this, n = std::string(name)](FileOp op) { return Injected(op, n); };
  const int folder = FolderFd();
  const dosfs::Failure failure = folder < 0 ? dosfs::Failure{FileOp::Create, errno}
                                            : staged.rewrite_.Stage(folder, EntryOf(name), contents, std::move(options));
  if (failure && fullIsNothing && (failure.error == ENOSPC || failure.error == EDQUOT)) return std::nullopt;
  if (failure) RaiseFileError(CodeOf(failure, name), name, where);
  return staged;
}

void DosFiles::Replace(std::string_view name, std::span<const uint8_t> contents, std::source_location where) {
  const WriteLock lock(*this);
  Stage(name, contents, where).Commit(where);
}

void StagedFile::Commit(std::source_location where) {
  const DosFiles::WriteLock lock(*files_);
  const dosfs::Failure failure = rewrite_.Commit();
  if (failure) RaiseFileError(files_->CodeOf(failure, name_), name_, where);
}

}  // namespace qn

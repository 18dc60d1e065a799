// Whole-file rewrites of the game's files: beside the file and renamed over it, or in
// place where that would change what the file is to others (see StagedFile).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_file.h"
#include "platform/runtime.h"

namespace qn {

namespace {

// The file a name leads to. A symbolic link is followed, so the rewrite changes the file
// it points to (which may not exist yet) and the link stays.
std::filesystem::path FollowLinks(std::filesystem::path p) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(p, ec);
    if (ec) return p;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  return p;  // a loop of links: opening it will fail
}

}  // namespace

StagedFile DosFiles::Stage(std::string_view name, std::span<const uint8_t> contents, std::source_location where) {
  if (const int err = Injected(FileOp::Create, name)) RaiseFileError(CodeOf(err, name), name, where);
  if (const int code = CheckWritable(name)) RaiseFileError(code, name, where);
  StagedFile staged(*this, std::string(name), FollowLinks(PathOf(name)));
  const std::filesystem::path& path = staged.path_;

  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;
  if (existed) {
    // Where create would have been refused (a file of another user), so are we.
    const int probe = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) RaiseFileError(CodeOf(errno, name), name, where);
    ::close(probe);
  }
  const auto inPlace = [&]() -> StagedFile {
    staged.contents_.assign(contents.begin(), contents.end());
    return std::move(staged);
  };
  // A new file would part the other names of the old one from it.
  if (existed && old.st_nlink > 1) return inPlace();

  std::filesystem::path temp = path;  // beside the file, under the name it has on disk
  temp += ".new";
  ::unlink(temp.c_str());  // the leftover of a run that died half-way, if any
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    // A folder we may not write to, holding a file we may.
    if (existed && (errno == EACCES || errno == EPERM)) return inPlace();
    RaiseFileError(CodeOf(errno, name), name, where);
  }
  staged.temp_ = temp;  // from here on a failure removes it

  const auto fail = [&](int code) {
    ::close(fd);
    RaiseFileError(code, name, where);
  };
  if (existed) {
    // The game may run as another user than the sysop: the file must stay theirs. Where
    // we may not give it to them, it is rewritten where it is.
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      staged.temp_.clear();
      return inPlace();
    }
    (void)::fchmod(fd, old.st_mode & 07777);
  }
  if (Injected(FileOp::Write, name) != 0 || WriteAt(fd, contents.data(), contents.size(), 0) != contents.size()) {
    fail(dos::kDiskWriteError);
  }
  if (Injected(FileOp::Sync, name) != 0 || ::fsync(fd) != 0) fail(dos::kDiskWriteError);
  if (::close(fd) != 0 || Injected(FileOp::Close, name) != 0) RaiseFileError(dos::kDiskWriteError, name, where);
  return staged;
}

void DosFiles::Replace(std::string_view name, std::span<const uint8_t> contents, std::source_location where) {
  Stage(name, contents, where).Commit(where);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : files_(other.files_),
      name_(std::move(other.name_)),
      path_(std::move(other.path_)),
      temp_(std::move(other.temp_)),
      contents_(std::move(other.contents_)),
      committed_(other.committed_) {
  other.temp_.clear();
  other.committed_ = true;  // nothing left to do or undo
}

StagedFile::~StagedFile() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

void StagedFile::Commit(std::source_location where) {
  if (committed_) return;
  if (temp_.empty()) {
    WriteInPlace(where);
    committed_ = true;
    return;
  }
  if (const int err = files_->Injected(FileOp::Rename, name_)) RaiseFileError(files_->CodeOf(err, name_), name_, where);
  if (::rename(temp_.c_str(), path_.c_str()) != 0) RaiseFileError(files_->CodeOf(errno, name_), name_, where);
  temp_.clear();
  committed_ = true;

  // Make the rename itself durable; a folder that cannot be synced is no error.
  const int dirFd =
      ::open(path_.parent_path().empty() ? "." : path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    (void)::fsync(dirFd);
    ::close(dirFd);
  }
}

// Overwrites the file from its start without emptying it first, then cuts it to its new
// length: at no moment is it shorter than the new contents.
void StagedFile::WriteInPlace(std::source_location where) {
  if (const int err = files_->Injected(FileOp::Open, name_)) RaiseFileError(files_->CodeOf(err, name_), name_, where);
  // A file erased since it was staged (a reset erases EVENTS.QN) is made again.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) RaiseFileError(files_->CodeOf(errno, name_), name_, where);
  const auto fail = [&] {
    ::close(fd);
    RaiseFileError(dos::kDiskWriteError, name_, where);
  };
  const auto size = static_cast<off_t>(contents_.size());
  if (files_->Injected(FileOp::Write, name_) != 0 ||
      DosFiles::WriteAt(fd, contents_.data(), contents_.size(), 0) != contents_.size()) {
    fail();
  }
  if (files_->Injected(FileOp::Truncate, name_) != 0 || ::ftruncate(fd, size) != 0) fail();
  if (files_->Injected(FileOp::Sync, name_) != 0 || ::fsync(fd) != 0) fail();
  if (::close(fd) != 0 || files_->Injected(FileOp::Close, name_) != 0) {
    RaiseFileError(dos::kDiskWriteError, name_, where);
  }
}

}  // namespace qn

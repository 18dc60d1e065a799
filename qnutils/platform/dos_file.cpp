#include "platform/dos_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime.h"

namespace qn {

namespace {

bool IsDirectory(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int DosFiles::CodeOf(int err, std::string_view name) const {
  switch (err) {
    case ENOENT:
      // DOS tells a missing file from a missing folder.
      return IsDirectory(PathOf(name).parent_path()) ? dos::kFileNotFound : dos::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return dos::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
      return dos::kDiskWriteError;
    default:  // EACCES, EPERM, EROFS, EISDIR, ETXTBSY, ...
      return dos::kAccessDenied;
  }
}

int DosFiles::CheckWritable(std::string_view name) const {
  struct stat st {};
  if (::stat(PathOf(name).c_str(), &st) != 0) return 0;  // the open itself will say why
  if (!S_ISREG(st.st_mode)) return dos::kAccessDenied;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return dos::kAccessDenied;
  return 0;
}

int DosFiles::OpenReadWrite(std::string_view name, bool create, int& fd) const {
  if (const int err = Injected(create ? FileOp::Create : FileOp::Open, name)) return CodeOf(err, name);
  // Read and write access is asked for even when the caller only reads, so a read-only
  // file cannot be opened at all.
  if (const int code = CheckWritable(name)) return code;
  const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
  fd = ::open(PathOf(name).c_str(), flags, 0666);
  return fd < 0 ? CodeOf(errno, name) : 0;
}

std::size_t DosFiles::ReadAt(int fd, uint8_t* buf, std::size_t size, int64_t pos) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, buf + done, size - done, static_cast<off_t>(pos + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::size_t DosFiles::WriteAt(int fd, const uint8_t* buf, std::size_t size, int64_t pos) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, buf + done, size - done, static_cast<off_t>(pos + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

int DosFiles::Erase(std::string_view name) const {
  if (const int err = Injected(FileOp::Erase, name)) return CodeOf(err, name);
  if (const int code = CheckWritable(name)) return code;
  if (::unlink(PathOf(name).c_str()) != 0) return CodeOf(errno, name);
  return 0;
}

RecordFile::RecordFile(DosFiles& files, std::string name, std::size_t recordSize)
    : files_(files), name_(std::move(name)), recordSize_(recordSize) {}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

int RecordFile::OpenFd(bool create) {
  if (fd_ >= 0) {  // opening an open file closes it first, as DOS programs expect
    ::close(fd_);
    fd_ = -1;
  }
  bytePos_ = 0;
  return files_.OpenReadWrite(name_, create, fd_);
}

int RecordFile::TryOpen() { return OpenFd(false); }

void RecordFile::Open(std::source_location where) {
  if (const int code = TryOpen()) RaiseRunError(code, where);
}

void RecordFile::Create(std::source_location where) {
  if (const int code = OpenFd(true)) RaiseRunError(code, where);
}

void RecordFile::RequireOpen(std::source_location where) const {
  if (fd_ < 0) RaiseRunError(dos::kFileNotOpen, where);
}

void RecordFile::Read(std::span<uint8_t> record, std::source_location where) {
  RequireOpen(where);
  if (record.size() != recordSize_) throw std::invalid_argument("record buffer of the wrong size");
  if (files_.Injected(FileOp::Read, name_) != 0) RaiseRunError(dos::kDiskReadError, where);
  if (DosFiles::ReadAt(fd_, record.data(), recordSize_, bytePos_) != recordSize_) {
    RaiseRunError(dos::kDiskReadError, where);
  }
  bytePos_ += static_cast<int64_t>(recordSize_);
}

void RecordFile::Write(std::span<const uint8_t> record, std::source_location where) {
  RequireOpen(where);
  if (record.size() != recordSize_) throw std::invalid_argument("record buffer of the wrong size");
  if (files_.Injected(FileOp::Write, name_) != 0) RaiseRunError(dos::kDiskWriteError, where);
  if (DosFiles::WriteAt(fd_, record.data(), recordSize_, bytePos_) != recordSize_) {
    RaiseRunError(dos::kDiskWriteError, where);
  }
  bytePos_ += static_cast<int64_t>(recordSize_);
}

void RecordFile::Seek(int32_t record, std::source_location where) {
  RequireOpen(where);
  if (record < 0) RaiseRunError(201, where);  // no record lies before the first
  bytePos_ = int64_t{record} * static_cast<int64_t>(recordSize_);
}

int32_t RecordFile::Position(std::source_location where) const {
  RequireOpen(where);
  return static_cast<int32_t>(bytePos_ / static_cast<int64_t>(recordSize_));
}

int64_t RecordFile::FileSize(std::source_location where) {
  RequireOpen(where);
  struct stat st {};
  if (files_.Injected(FileOp::Size, name_) != 0 || ::fstat(fd_, &st) != 0) {
    RaiseRunError(dos::kDiskReadError, where);
  }
  return st.st_size;
}

int32_t RecordFile::RecordCount(std::source_location where) {
  return static_cast<int32_t>(FileSize(where) / static_cast<int64_t>(recordSize_));
}

bool RecordFile::Eof(std::source_location where) { return bytePos_ >= FileSize(where); }

void RecordFile::Close(std::source_location where) {
  RequireOpen(where);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) RaiseRunError(dos::kDiskWriteError, where);
}

// Whole-file rewrites go beside the file and are renamed over it, so a failure part-way
// leaves the old file as it was (see the header). Everything else keeps the outcomes of
// a create followed by a write.
StagedFile DosFiles::Stage(std::string_view name, std::span<const uint8_t> contents, std::source_location where) {
  const std::filesystem::path path = PathOf(name);
  if (const int err = Injected(FileOp::Create, name)) RaiseRunError(CodeOf(err, name), where);
  if (const int code = CheckWritable(name)) RaiseRunError(code, where);

  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;
  if (existed) {
    // Where create would have been refused (a file of another user), so are we.
    const int probe = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) RaiseRunError(CodeOf(errno, name), where);
    ::close(probe);
  }

  std::filesystem::path temp = path;  // beside the file, under the name it has on disk
  temp += ".new";
  ::unlink(temp.c_str());  // the leftover of a run that died half-way, if any
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) RaiseRunError(CodeOf(errno, name), where);
  StagedFile staged(*this, std::string(name), path, temp);  // from here on a failure removes it

  const auto fail = [&](int code) {
    ::close(fd);
    RaiseRunError(code, where);
  };
  if (existed) {
    // The game may run as another user than the sysop: keep who may read and write it.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) (void)::fchown(fd, old.st_uid, old.st_gid);
    (void)::fchmod(fd, old.st_mode & 07777);
  }
  if (Injected(FileOp::Write, name) != 0 ||
      WriteAt(fd, contents.data(), contents.size(), 0) != contents.size()) {
    fail(dos::kDiskWriteError);
  }
  if (Injected(FileOp::Sync, name) != 0 || ::fsync(fd) != 0) fail(dos::kDiskWriteError);
  if (::close(fd) != 0) RaiseRunError(dos::kDiskWriteError, where);
  return staged;
}

void DosFiles::Replace(std::string_view name, std::span<const uint8_t> contents, std::source_location where) {
  Stage(name, contents, where).Commit(where);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : files_(other.files_), name_(std::move(other.name_)), path_(std::move(other.path_)), temp_(std::move(other.temp_)) {
  other.temp_.clear();
}

StagedFile::~StagedFile() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

void StagedFile::Commit(std::source_location where) {
  const std::filesystem::path& path = path_;
  if (const int err = files_->Injected(FileOp::Rename, name_)) RaiseRunError(files_->CodeOf(err, name_), where);
  if (::rename(temp_.c_str(), path.c_str()) != 0) RaiseRunError(files_->CodeOf(errno, name_), where);
  temp_.clear();

  // Make the rename itself durable; a folder that cannot be synced is no error.
  const int dirFd = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    (void)::fsync(dirFd);
    ::close(dirFd);
  }
}

}  // namespace qn

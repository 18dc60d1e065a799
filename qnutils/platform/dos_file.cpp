/*
 * Implements DOS-style file access over POSIX calls. DosFiles opens the game directory once, on
 * first use, and reaches every file through that directory descriptor, turning errno values into
 * DOS codes. RecordFile moves fixed-size records at a byte position it keeps itself. Each
 * operation first asks the inject hook, so an injected errno takes the same mapping as a real one.
 * Folder and lock state sit behind shared_ptrs, so copies of a DosFiles share one opened directory
 * and one holder count. A RecordFile must be opened before any transfer or query, which otherwise
 * raises 103.
 */
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dosfs/links.h"
#include "dosfs/open_file.h"
#include "platform/runtime.h"

namespace qn {

namespace {

bool IsDirectory(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Const but cached in the shared FolderState. The first call opens the directory, and every later
// call returns that same result, success or failure, without trying again.
const dosfs::GameDir& DosFiles::Folder() const {
  FolderState& state = *folder_;
  if (!state.opened) {
    state.game = dosfs::OpenGameDir(dir_.string());
    state.opened = true;
  }
  return state.game;
}

std::string DosFiles::Problem() const {
  const dosfs::GameDir& game = Folder();
  // ENOENT and ENOTDIR get their own wording, and any other error carries strerror's text. A
  // directory that opened but has an unsafe note is still refused.
  if (game.error == ENOENT) return dir_.string() + ": the game directory does not exist";
  if (game.error == ENOTDIR) return dir_.string() + ": not a directory";
  if (game.error != 0) return dir_.string() + ": the game directory cannot be reached (" + std::strerror(game.error) + ")";
  if (!game.unsafe.empty()) {
    return "the game directory " + dir_.string() + " is not safe to use: " + game.unsafe +
           "; another account could put a folder of its own in its place";
  }
  return {};
}

void DosFiles::RequireUsable(std::source_location where) const {
  const std::string problem = Problem();
  if (problem.empty()) return;
  const int error = Folder().error;
  // Same split as Problem: a missing folder or a non-directory gives 3, and every other problem
  // gives 5.
  RaiseFileError(error == ENOENT || error == ENOTDIR ? dos::kPathNotFound : dos::kAccessDenied, "", problem, where);
}

// The descriptor stays owned by the cached GameDir, so callers must not close it. errno is set
// here because no system call failed.
int DosFiles::FolderFd() const {
  const dosfs::GameDir& game = Folder();
  if (game.error != 0) {
    errno = game.error;
    return -1;
  }
  if (!game.unsafe.empty()) {
    errno = EACCES;
    return -1;
  }
  return game.folder.get();
}

std::string DosFiles::EntryOf(std::string_view name) const {
  const int fd = FolderFd();
  return fd < 0 ? std::string(name) : dosfs::FindDosName(fd, std::string(name));
}

int DosFiles::CodeOf(int err, std::string_view name) const {
  switch (err) {
    // E.g. a missing MISSING.DAT in an existing game directory gives 2; if the parent of its path
    // is not a directory, it gives 3.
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

int DosFiles::CodeOf(const dosfs::Failure& failure, std::string_view name) const {
  // Steps that name a file map through the errno table. Reads and size queries give 100, and every
  // writing step, and close, falls through to 101.
  switch (failure.step) {
    case FileOp::Open:
    case FileOp::Create:
    case FileOp::Rename:
    case FileOp::Erase: return CodeOf(failure.error, name);
    case FileOp::Read:
    case FileOp::Size: return dos::kDiskReadError;
    case FileOp::Write:
    case FileOp::Truncate:
    case FileOp::Sync:
    case FileOp::Close: break;
  }
  return dos::kDiskWriteError;
}

int DosFiles::CheckWritable(std::string_view name) const {
  const int folder = FolderFd();
  // FolderFd left errno at the folder's stored error or EACCES, so the unusable folder's own
  // reason becomes the code.
  if (folder < 0) return CodeOf(errno, name);
  // A link of another user is not followed (dosfs/links.h): access denied.
  const dosfs::Target target = dosfs::Resolve(EntryOf(name), folder);
  if (target.error != 0) return CodeOf(target.error, name);
  if (!target.exists) return 0;  // the open itself will say why
  if (!S_ISREG(target.st.st_mode)) return dos::kAccessDenied;
  // Refused only when all three write bits are clear: e.g. mode 0444 gives 5, while 0644 passes.
  if ((target.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return dos::kAccessDenied;
  return 0;
}

int DosFiles::OpenReadWrite(std::string_view name, bool create, int& fd, bool append) const {
  if (const int err = Injected(create ? FileOp::Create : FileOp::Open, name)) return CodeOf(err, name);
  // Read and write access is asked for even when the caller only reads, so a read-only
  // file cannot be opened at all.
  if (const int code = CheckWritable(name)) return code;
  // Without append, create truncates (O_TRUNC). With append, create only makes a missing file and
  // keeps an existing file's bytes.
  const int flags = append ? O_RDWR | O_APPEND | (create ? O_CREAT : 0) : O_RDWR | (create ? O_CREAT | O_TRUNC : 0);
  fd = dosfs::OpenRegular(EntryOf(name), flags, 0666, FolderFd());
  return fd < 0 ? CodeOf(errno, name) : 0;
}

bool DosFiles::AppendAll(int fd, const uint8_t* buf, std::size_t size) {
  // The starting end is noted so that a partial write can be taken back.
  const off_t start = ::lseek(fd, 0, SEEK_END);
  std::size_t done = 0;
  errno = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, buf + done, size - done);
    // EINTR retries the same remaining span; any other failure, or a write of zero bytes, ends the
    // loop.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done == size) return true;
  struct stat st {};
  // Cut back only when the size is exactly start plus what this call wrote; if anything was
  // appended after it, cutting would remove that too. E.g. start 400 with 30 bytes of a 64-byte
  // record written: a size of 430 is cut back to 400.
  if (start >= 0 && ::fstat(fd, &st) == 0 && st.st_size == start + static_cast<off_t>(done)) {
    (void)::ftruncate(fd, start);
  }
  return false;
}

std::size_t DosFiles::ReadAt(int fd, uint8_t* buf, std::size_t size, int64_t pos) {
  return dosfs::ReadAt(fd, buf, size, pos);
}

std::size_t DosFiles::WriteAt(int fd, const uint8_t* buf, std::size_t size, int64_t pos) {
  return dosfs::WriteAt(fd, buf, size, pos);
}

DosFiles::WriteLock::WriteLock(const DosFiles& files, std::source_location where) : files_(files) {
  LockState& state = *files_.lock_;
  // A nested guard only raises the count and keeps the lock already held.
  if (state.holders > 0) {
    ++state.holders;
    return;
  }
  const int folder = files_.FolderFd();
  // A game directory that cannot be used has nothing to lock; its files fail on their own.
  dosfs::FolderLock lock = folder < 0 ? dosfs::FolderLock() : dosfs::FolderLock("", files_.lockWait, folder);
  // The exception leaves holders at 0, and no destructor runs for a guard whose construction
  // threw.
  if (lock.busy()) RaiseFileError(dos::kAccessDenied, "", dosfs::BusyLockMessage(files_.dir_.string(), files_.lockWait.limit), where);
  state.lock = std::move(lock);
  state.holders = 1;
}

DosFiles::WriteLock::~WriteLock() {
  LockState& state = *files_.lock_;
  // The last guard drops the held lock by assigning an empty one.
  if (--state.holders == 0) state.lock = dosfs::FolderLock();
}

int DosFiles::OpenToRead(std::string_view name, int& fd) const {
  if (const int err = Injected(FileOp::Open, name)) return CodeOf(err, name);
  const int folder = FolderFd();
  // With an unusable folder, fd stays -1 and errno still holds the folder's error from FolderFd.
  fd = folder < 0 ? -1 : dosfs::OpenToRead(EntryOf(name), folder);
  return fd < 0 ? CodeOf(errno, name) : 0;
}

int DosFiles::ReadAll(std::string_view name, std::vector<uint8_t>& bytes) const {
  bytes.clear();
  int fd = -1;
  if (const int code = OpenToRead(name, fd)) return code;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return dos::kDiskReadError;
  }
  // Sized from one fstat: a file that shrinks before the read leaves ReadAt short, and the result
  // is 100.
  bytes.resize(static_cast<std::size_t>(st.st_size));
  const bool whole = Injected(FileOp::Read, name) == 0 && ReadAt(fd, bytes.data(), bytes.size(), 0) == bytes.size();
  ::close(fd);
  return whole ? 0 : dos::kDiskReadError;
}

int DosFiles::Erase(std::string_view name) const {
  if (const int err = Injected(FileOp::Erase, name)) return CodeOf(err, name);
  if (const int code = CheckWritable(name)) return code;
  // FolderFd cannot be -1 here, because CheckWritable already returned a nonzero code in that
  // case.
  if (::unlinkat(FolderFd(), EntryOf(name).c_str(), 0) != 0) return CodeOf(errno, name);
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
  // The position returns to record 0 whether or not the open succeeds.
  bytePos_ = 0;
  return files_.OpenReadWrite(name_, create, fd_);
}

int RecordFile::TryOpen() { return OpenFd(false); }

void RecordFile::Open(std::source_location where) {
  if (const int code = TryOpen()) RaiseFileError(code, name_, where);
}

void RecordFile::Create(std::source_location where) {
  if (const int code = OpenFd(true)) RaiseFileError(code, name_, where);
}

void RecordFile::OpenOrCreate(std::source_location where) {
  const int code = TryOpen();
  if (code == dos::kFileNotFound) {
    Create(where);
  } else if (code != 0) {
    RaiseFileError(code, name_, where);
  }
}

void RecordFile::RequireOpen(std::source_location where) const {
  if (fd_ < 0) RaiseFileError(dos::kFileNotOpen, name_, where);
}

void RecordFile::Read(std::span<uint8_t> record, std::source_location where) {
  RequireOpen(where);
  // The buffer must be exactly one record; a mismatch throws invalid_argument, not a DOS error.
  if (record.size() != recordSize_) throw std::invalid_argument("record buffer of the wrong size");
  if (files_.Injected(FileOp::Read, name_) != 0) RaiseFileError(dos::kDiskReadError, name_, where);
  // E.g. at byte 128 with 64-byte records in a 150-byte file, 22 bytes arrive: error 100, and
  // bytePos_ does not move.
  if (DosFiles::ReadAt(fd_, record.data(), recordSize_, bytePos_) != recordSize_) {
    RaiseFileError(dos::kDiskReadError, name_, where);
  }
  bytePos_ += static_cast<int64_t>(recordSize_);
}

void RecordFile::Write(std::span<const uint8_t> record, std::source_location where) {
  RequireOpen(where);
  if (record.size() != recordSize_) throw std::invalid_argument("record buffer of the wrong size");
  if (files_.Injected(FileOp::Write, name_) != 0) RaiseFileError(dos::kDiskWriteError, name_, where);
  struct stat before {};
  // The size is taken before the write so that a failed write past the old end can be cut back to
  // it.
  const bool sizeKnown = ::fstat(fd_, &before) == 0;
  if (DosFiles::WriteAt(fd_, record.data(), recordSize_, bytePos_) != recordSize_) {
    // The part that fitted on a full disk would be read as a partial last record: the
    // file goes back to the length it had.
    if (sizeKnown && bytePos_ + static_cast<int64_t>(recordSize_) > before.st_size) {
      (void)::ftruncate(fd_, before.st_size);
    }
    RaiseFileError(dos::kDiskWriteError, name_, where);
  }
  bytePos_ += static_cast<int64_t>(recordSize_);
}

void RecordFile::Append(std::span<const uint8_t> record, std::source_location where) {
  RequireOpen(where);
  if (record.size() != recordSize_) throw std::invalid_argument("record buffer of the wrong size");
  // The lock covers the cut and the append together, so another of our writers cannot append
  // between them.
  const DosFiles::WriteLock lock(files_, where);
  if (files_.Injected(FileOp::Write, name_) != 0) RaiseFileError(dos::kDiskWriteError, name_, where);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) RaiseFileError(dos::kDiskReadError, name_, where);
  const auto size = static_cast<int64_t>(st.st_size);
  // Cuts a partial last record: e.g. a 150-byte file of 64-byte records becomes 128 bytes, and the
  // new record lands at bytes 128..191.
  const auto whole = size - size % static_cast<int64_t>(recordSize_);
  if (whole != size && ::ftruncate(fd_, static_cast<off_t>(whole)) != 0) RaiseFileError(dos::kDiskWriteError, name_, where);
  const int status = ::fcntl(fd_, F_GETFL);
  // O_APPEND is added only for this append, and the earlier flags are set back right after it,
  // whether the write succeeded or not.
  if (status == -1 || ::fcntl(fd_, F_SETFL, status | O_APPEND) == -1) RaiseFileError(dos::kDiskWriteError, name_, where);
  const bool written = DosFiles::AppendAll(fd_, record.data(), recordSize_);
  (void)::fcntl(fd_, F_SETFL, status);
  if (!written) RaiseFileError(dos::kDiskWriteError, name_, where);
  // The new end, which lies past this record and past any record another program appended after
  // it.
  bytePos_ = ::lseek(fd_, 0, SEEK_END);
}

void RecordFile::Seek(int32_t record, std::source_location where) {
  RequireOpen(where);
  if (record < 0) RaiseRunError(201, where);  // no record lies before the first
  // 64-bit product: e.g. record 40000000 with 128-byte records is byte 5,120,000,000, beyond the
  // range of int32.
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
    RaiseFileError(dos::kDiskReadError, name_, where);
  }
  return st.st_size;
}

int32_t RecordFile::RecordCount(std::source_location where) {
  // Truncating division: e.g. 150 bytes of 64-byte records count 2.
  return static_cast<int32_t>(FileSize(where) / static_cast<int64_t>(recordSize_));
}

bool RecordFile::Eof(std::source_location where) { return bytePos_ >= FileSize(where); }

void RecordFile::Close(std::source_location where) {
  RequireOpen(where);
  const int fd = fd_;
  // fd_ is cleared before close, so a failed close still leaves the file closed, and the
  // destructor will not close it again.
  fd_ = -1;
  const bool injected = files_.Injected(FileOp::Close, name_) != 0;
  // EINTR from close is not a failure. An injected Close failure still closes the real descriptor
  // first.
  if ((::close(fd) != 0 && errno != EINTR) || injected) RaiseFileError(dos::kDiskWriteError, name_, where);
}

}  // namespace qn

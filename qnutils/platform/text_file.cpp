#include "platform/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/runtime.h"

namespace qn {

namespace {

constexpr uint8_t kCtrlZ = 0x1A;
constexpr int64_t kTailBytes = 128;

}  // namespace

TextFile::~TextFile() {
  if (fd_ >= 0) ::close(fd_);
}

int TextFile::OpenFd(bool create) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  buffer_.clear();
  // Every write goes to the end, wherever another program's line just ended.
  return files_.OpenReadWrite(name_, create, fd_, true);
}

int TextFile::TryAppend() {
  if (const int code = OpenFd(false)) return code;
  const auto failed = [&](int code) {
    ::close(fd_);
    fd_ = -1;
    return code;
  };
  struct stat st {};
  if (files_.Injected(FileOp::Size, name_) != 0 || ::fstat(fd_, &st) != 0) return failed(dos::kDiskReadError);
  const int64_t size = st.st_size;
  const int64_t tailStart = std::max<int64_t>(0, size - kTailBytes);
  uint8_t tail[kTailBytes];
  const auto tailSize = static_cast<std::size_t>(size - tailStart);
  if (files_.Injected(FileOp::Read, name_) != 0 || DosFiles::ReadAt(fd_, tail, tailSize, tailStart) != tailSize) {
    return failed(dos::kDiskReadError);
  }
  const uint8_t* mark = std::find(tail, tail + tailSize, kCtrlZ);
  if (mark != tail + tailSize) {
    const int64_t end = tailStart + (mark - tail);
    if (files_.Injected(FileOp::Truncate, name_) != 0 || ::ftruncate(fd_, static_cast<off_t>(end)) != 0) {
      return failed(dos::kDiskWriteError);
    }
  }
  return 0;
}

void TextFile::Create(std::source_location where) {
  if (const int code = OpenFd(true)) RaiseFileError(code, name_, where);
}

void TextFile::WriteLine(std::string_view text, std::source_location where) {
  if (fd_ < 0) RaiseFileError(dos::kFileNotOpen, name_, where);
  buffer_.append(text);
  buffer_.append("\r\n");
}

void TextFile::Close(std::source_location where) {
  if (fd_ < 0) RaiseFileError(dos::kFileNotOpen, name_, where);
  const int fd = fd_;
  fd_ = -1;
  const bool injected = files_.Injected(FileOp::Write, name_) != 0;
  // One write: a line another program appends at the same moment stays whole beside it,
  // and no half line of ours is left at the end.
  const bool written =
      !injected && DosFiles::AppendAll(fd, reinterpret_cast<const uint8_t*>(buffer_.data()), buffer_.size());
  buffer_.clear();
  // A file system may report a failed write only when the file is closed.
  const bool closed = (::close(fd) == 0 || errno == EINTR) && files_.Injected(FileOp::Close, name_) == 0;
  if (!written || !closed) RaiseFileError(dos::kDiskWriteError, name_, where);
}

}  // namespace qn

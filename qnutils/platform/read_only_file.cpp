#include "platform/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qn {

namespace {

int CodeOfOpen(int err, const std::filesystem::path& path) {
  switch (err) {
    case ENOENT: {
      // DOS tells a missing file from a missing folder.
      struct stat st {};
      const bool folder = ::stat(path.parent_path().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      return folder ? dos::kFileNotFound : dos::kPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
      return dos::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    default:
      return dos::kAccessDenied;
  }
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

int ReadOnlyFile::Open(const DosFiles& files, std::string_view name) {
  files_ = &files;
  name_ = std::string(name);
  const std::filesystem::path path = files.PathOf(name);
  if (files.inject) {
    if (const int err = files.inject(FileOp::Open, name)) return CodeOfOpen(err, path);
  }
  // Without O_NONBLOCK a FIFO would hold the open until someone writes to it.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return CodeOfOpen(errno, path);
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return dos::kAccessDenied;
  size_ = st.st_size;
  return 0;
}

bool ReadOnlyFile::ReadAt(int64_t pos, std::span<uint8_t> buf) const {
  if (files_->inject && files_->inject(FileOp::Read, name_) != 0) return false;
  std::size_t done = 0;
  while (done < buf.size()) {
    const ssize_t n = ::pread(fd_, buf.data() + done, buf.size() - done, static_cast<off_t>(pos + static_cast<int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int64_t ReadOnlyFile::DataFrom(int64_t pos) const {
  if (pos >= size_) return size_;
  const off_t at = ::lseek(fd_, static_cast<off_t>(pos), SEEK_DATA);
  if (at >= 0) return std::min<int64_t>(at, size_);
  return errno == ENXIO ? size_ : pos;  // ENXIO: only a hole follows
}

int64_t ReadOnlyFile::HoleFrom(int64_t pos) const {
  if (pos >= size_) return size_;
  const off_t at = ::lseek(fd_, static_cast<off_t>(pos), SEEK_HOLE);
  return at >= 0 ? std::min<int64_t>(at, size_) : size_;
}

}  // namespace qn

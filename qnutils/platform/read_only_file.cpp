/*
 * Holds an open descriptor, the file's name and the size read once at Open. Reads first ask the
 * DosFiles fault seam. The hole queries clamp lseek's SEEK_DATA and SEEK_HOLE answers to that
 * stored size.
 */
#include "platform/read_only_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "dosfs/rewrite.h"

namespace qn {

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

int ReadOnlyFile::Open(const DosFiles& files, std::string_view name) {
  files_ = &files;
  name_ = std::string(name);
  if (const int code = files.OpenToRead(name, fd_)) return code;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return dos::kDiskReadError;
  size_ = st.st_size;
  return 0;
}

bool ReadOnlyFile::ReadAt(int64_t pos, std::span<uint8_t> buf) const {
  if (files_->inject && files_->inject(FileOp::Read, name_) != 0) return false;
  return dosfs::ReadAt(fd_, buf.data(), buf.size(), pos) == buf.size();
}

int64_t ReadOnlyFile::DataFrom(int64_t pos) const {
  // At or past the end no query is made.
  if (pos >= size_) return size_;
  const off_t at = ::lseek(fd_, static_cast<off_t>(pos), SEEK_DATA);
  if (at >= 0) return std::min<int64_t>(at, size_);
  // Any other lseek failure answers pos, so the caller reads on from there as if data followed.
  return errno == ENXIO ? size_ : pos;  // ENXIO: only a hole follows
}

int64_t ReadOnlyFile::HoleFrom(int64_t pos) const {
  if (pos >= size_) return size_;
  const off_t at = ::lseek(fd_, static_cast<off_t>(pos), SEEK_HOLE);
  // A failed SEEK_HOLE answers size_, so the rest is treated as data.
  return at >= 0 ? std::min<int64_t>(at, size_) : size_;
}

}  // namespace qn

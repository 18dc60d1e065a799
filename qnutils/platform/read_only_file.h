// A game file opened for looking at only, read a piece at a time, so a file of any size
// can be gone through in a fixed amount of memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace qn {

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Opens `name` in the game directory for reading only, never for writing, so a
  // read-only file can be looked at. 0, or the DOS code: 2 when missing, 3 when the
  // folder is, 4 with no free handle, 5 for anything that is not a plain file (a FIFO
  // answers at once instead of waiting for a writer) or may not be read.
  int Open(const DosFiles& files, std::string_view name);

  int64_t size() const { return size_; }

  // Fills `buf` from byte `pos`; false when the file gives fewer bytes or fails.
  bool ReadAt(int64_t pos, std::span<uint8_t> buf) const;

  // Where the next stretch that may hold data starts at or after `pos`, and where the
  // next hole does. A hole reads as zero bytes, so what lies between `pos` and
  // DataFrom(pos) is known without reading it. A file system that keeps no holes
  // answers `pos` and size(): all of it is read.
  int64_t DataFrom(int64_t pos) const;
  int64_t HoleFrom(int64_t pos) const;

 private:
  const DosFiles* files_ = nullptr;
  std::string name_;
  int fd_ = -1;
  int64_t size_ = 0;
};

}  // namespace qn

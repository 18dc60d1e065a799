// Reading files the way the DOS C library of the BBS world did.
//
// Text mode: CR LF reaches the reader as one LF, a lone CR stays, and the
// first Ctrl-Z ends the file. Drop files and setup files written on DOS then
// give the same lines here as there. Binary mode reads bytes as they are.
// Names are found as DOS found them (dosfs/dos_names.h): in any letter case, with
// backslashes between folders.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "dosfs/links.h"

namespace qn::kvdoor {

class DosTextFile {
 public:
  // Nothing when the file cannot be opened for reading; `error` (when given) then
  // holds the system's reason. Anything but a regular file counts as a file that
  // cannot be opened: a folder (Linux would open it and fail every read), and a
  // FIFO, which would make the run wait for a writer.
  // `where` (when given) gets where the name led: the folder it is in, kept open.
  static std::unique_ptr<DosTextFile> Open(const std::string& path, int* error = nullptr,
                                           dosfs::Target* where = nullptr);

  ~DosTextFile();
  DosTextFile(const DosTextFile&) = delete;
  int fd() const { return fd_; }
  DosTextFile& operator=(const DosTextFile&) = delete;

  // Like fgets with a buffer of max + 2 bytes: characters up to and including
  // the next LF, at most max of them. False at the end of the file, when
  // nothing was read (piece is then left as it was).
  bool ReadPiece(std::string& piece, std::size_t max);

  // The next character without taking it (ahead = how many to look past),
  // or -1 at the end of the file.
  int Peek(std::size_t ahead = 0);
  int Get();

  // True once a read of the file failed. The text read so far ends there, as it ended
  // for fgets, but it is not the whole file: what it says must not be taken for it.
  bool failed() const { return failed_; }
  int readError() const { return readError_; }  // the system's reason, once failed()

 private:
  explicit DosTextFile(int fd);
  int RawGet();   // next byte of the file, -1 at its end or on an error
  int RawPeek();
  int Translate();  // next character after the text-mode rules

  int fd_;
  bool ended_ = false;           // Ctrl-Z seen, end of file or a read error
  bool failed_ = false;          // a read error
  int readError_ = 0;
  std::string raw_;              // bytes read but not yet taken
  std::size_t rawPos_ = 0;
  std::string ahead_;            // translated characters already looked at
};

// The first `size` bytes of a file, or nothing when it cannot be opened or
// holds fewer bytes. `error` (when given) then holds the system's reason, or 0
// when the file is only shorter.
std::optional<std::string> ReadBinaryPrefix(const std::string& path, std::size_t size, int* error = nullptr);

}  // namespace qn::kvdoor

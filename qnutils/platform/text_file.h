// Text files the DOS way: lines ended by CR LF, appended at the end of the file after
// cutting a trailing end-of-file mark (Ctrl-Z) that an editor may have left there. Every
// write goes to the end of the file (O_APPEND), the whole text of a Close in one write.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace qn {

class TextFile {
 public:
  TextFile(DosFiles& files, std::string name) : files_(files), name_(std::move(name)) {}
  ~TextFile();  // a file still open when a run-time error unwinds is closed quietly
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opens an existing file for writing at its end. The file is first cut at the first
  // Ctrl-Z (0x1A) in its last 128 bytes: text written after the mark would be invisible
  // to everything that reads the file as text. Returns 0 or the DOS code (2 when the file
  // does not exist; the caller then creates it).
  int TryAppend();
  // Creates the file for writing at its end; one made by another program in the meantime
  // is kept.
  void Create(std::source_location where = std::source_location::current());
  // The text and CR LF. Text is buffered until Close.
  void WriteLine(std::string_view text, std::source_location where = std::source_location::current());
  // Writes out the buffered text (a full disk is error 101) and closes the file.
  void Close(std::source_location where = std::source_location::current());

 private:
  int OpenFd(bool create);

  DosFiles& files_;
  std::string name_;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace qn

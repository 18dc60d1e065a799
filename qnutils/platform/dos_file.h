// Files the way DOS gave them to the program: record files of fixed-size records with
// no header, in the game directory, failing with DOS error codes.
//
// Where the caller tests an outcome (opening a file that may be missing, erasing), the
// operation returns the code. Every other failure is a run-time error with the code as
// its number; the error address points at the caller, who knows which file it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dosfs/dos_names.h"
#include "dosfs/folder_lock.h"
#include "dosfs/game_dir.h"
#include "dosfs/rewrite.h"

namespace qn {

// DOS codes of the file operations.
namespace dos {
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kDiskReadError = 100;
constexpr int kDiskWriteError = 101;
constexpr int kFileNotOpen = 103;
}  // namespace dos

// The system calls a file operation makes, as the fault seam names them.
using FileOp = dosfs::Step;

class StagedFile;

// The game directory: where every data file lives, and the seam through which tests
// make the system fail. File names carry no directory of their own.
//
// The directory is opened once, at the first file operation, and checked
// (dosfs::OpenGameDir); every file is then reached from that open folder, so a folder
// put in its place later is never used. A game directory that cannot be used safely
// fails every operation with access denied, and the error says why.
// The path a UTF-8 text names (the program's paths are UTF-8 on every system; a plain
// std::string would be read in Windows's ANSI code page there).
inline std::filesystem::path Utf8Path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

class DosFiles {
 public:
  explicit DosFiles(std::filesystem::path dir = ".") : dir_(std::move(dir)) {}

  const std::filesystem::path& dir() const { return dir_; }
  // Where the file of that DOS name is, whatever the letter case of its name on disk; a
  // missing file goes where the name given says (see dosfs::FindDosName).
  std::filesystem::path PathOf(std::string_view name) const { return dir_ / EntryOf(name); }

  // The game directory, opened and checked on first use.
  const dosfs::GameDir& Folder() const;
  // Why the game directory cannot be used (it cannot be opened, or a folder above it is
  // not safe); empty when it can.
  std::string Problem() const;
  // A run-time error (3 for a missing directory, 5 otherwise) that says the Problem, if
  // there is one.
  void RequireUsable(std::source_location where = std::source_location::current()) const;

  // How long a writer waits for the writers' lock, and what it does meanwhile.
  dosfs::LockWait lockWait;

  // Our writers take turns on the game directory (dosfs::FolderLock): a run holds the
  // lock from before it reads what it changes until its last file is in place. Taken
  // again while held, it is the same lock; it is given back when the last guard goes.
  // When another program holds it for the whole of `lockWait`, a run-time error 5 says
  // so, before anything was written.
  class WriteLock {
   public:
    explicit WriteLock(const DosFiles& files, std::source_location where = std::source_location::current());
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

   private:
    const DosFiles& files_;
  };

  // Test seam: asked before each system call on a game file; a non-zero errno makes that
  // call fail with it, and the failure then takes the same road a real one takes
  // (ENOSPC on a Write is a full disk, EMFILE on an Open no free handle, ...).
  std::function<int(FileOp op, std::string_view name)> inject;

  // Reads a whole file for inspection only: opened for reading, never for writing, so a
  // read-only file can be looked at. 0 and the bytes, or the DOS code (2 when missing).
  int ReadAll(std::string_view name, std::vector<uint8_t>& bytes) const;

  // Opens a file for reading only, for inspection: 0 and the descriptor in `fd`, or the
  // DOS code (2 when missing, 5 for a refused link or anything but a regular file).
  int OpenToRead(std::string_view name, int& fd) const;

  // Deletes a file; the caller decides whether a failure matters. DOS refuses to
  // delete a read-only file, so a file without write permission is refused too.
  int Erase(std::string_view name) const;

  // Replaces a whole file by `contents` so that the file ends up either wholly old or
  // wholly new, never empty or half written: Stage, then Commit at once.
  void Replace(std::string_view name, std::span<const uint8_t> contents,
               std::source_location where = std::source_location::current());

  // Prepares a whole-file rewrite; see StagedFile. The failures are those of a create
  // followed by a write: a read-only file is error 5 before anything is written, a full
  // disk is error 101.
  StagedFile Stage(std::string_view name, std::span<const uint8_t> contents,
                   std::source_location where = std::source_location::current());
  // Stage, except that a full disk gives nothing instead of error 101: the caller may
  // make room and stage again.
  std::optional<StagedFile> StageUnlessFull(std::string_view name, std::span<const uint8_t> contents,
                                            std::source_location where = std::source_location::current());

 private:
  struct LockState {
    dosfs::FolderLock lock;
    int holders = 0;
  };
  struct FolderState {
    bool opened = false;
    dosfs::GameDir game;
  };
  friend class RecordFile;
  friend class TextFile;
  friend class StagedFile;
  friend class GameChange;

  // The entry of the game directory that `name` means (dosfs::FindDosName).
  std::string EntryOf(std::string_view name) const;
  // The open game directory, or -1 with errno set when it cannot be used.
  int FolderFd() const;
  // The errno injected for this call, or 0.
  int Injected(FileOp op, std::string_view name) const { return inject ? inject(op, name) : 0; }
  // The DOS code for a failed open, create, rename or erase of `name`.
  int CodeOf(int err, std::string_view name) const;
  std::optional<StagedFile> StageOrFull(std::string_view name, std::span<const uint8_t> contents, bool fullIsNothing,
                                        std::source_location where);
  // The DOS code for a failed step of a rewrite.
  int CodeOf(const dosfs::Failure& failure, std::string_view name) const;
  // 0 when `name` may be opened for writing as far as DOS is concerned, else the code: a
  // file whose permission bits allow no writing is read-only even to root, as a file with
  // DOS's read-only attribute was; a directory is access denied.
  int CheckWritable(std::string_view name) const;
  // Opens `name` for reading and writing (creating or emptying it when `create`), the
  // way DOS does: returns 0 and the descriptor in `fd`, or the DOS code. With `append`,
  // every write goes to the end of the file (O_APPEND), and `create` empties nothing.
  int OpenReadWrite(std::string_view name, bool create, int& fd, bool append = false) const;
  // Appends the whole buffer to the file open on `fd` with O_APPEND, in one write where
  // the system allows it, so that a record of another program appended at the same
  // moment stays whole beside it. On a failure the file loses what was written of it, as
  // long as nothing was appended after it. True when it was all written.
  static bool AppendAll(int fd, const uint8_t* buf, std::size_t size);
  // Move a whole buffer at a byte offset; the result is the bytes moved before the end
  // of the file or a failure.
  static std::size_t ReadAt(int fd, uint8_t* buf, std::size_t size, int64_t pos);
  static std::size_t WriteAt(int fd, const uint8_t* buf, std::size_t size, int64_t pos);

  std::filesystem::path dir_;
  std::shared_ptr<LockState> lock_ = std::make_shared<LockState>();
  std::shared_ptr<FolderState> folder_ = std::make_shared<FolderState>();
};

// A whole-file rewrite, prepared so that the file is never left empty or half written
// (see dosfs::Rewrite): several files can be prepared first and put in place together,
// and one dropped without Commit takes its temporary file with it. Game files keep
// their sizes, so where a file is rewritten in place a full disk cannot empty it; and
// where the disk has no room for the copy beside a file that keeps its size, the file
// is rewritten in place on Commit too.
class StagedFile {
 public:
  StagedFile(StagedFile&& other) noexcept = default;
  StagedFile& operator=(StagedFile&&) = delete;
  ~StagedFile() = default;

  void Commit(std::source_location where = std::source_location::current());

 private:
  friend class DosFiles;
  friend class GameChange;
  StagedFile(const DosFiles& files, std::string name) : files_(&files), name_(std::move(name)) {}

  const DosFiles* files_;
  std::string name_;
  dosfs::Rewrite rewrite_;
};

// A file of fixed-size records, bound to a name and a record size. Every transfer moves
// exactly one whole record; positions count records from 0.
class RecordFile {
 public:
  RecordFile(DosFiles& files, std::string name, std::size_t recordSize);
  ~RecordFile();  // a file still open when a run-time error unwinds is closed quietly
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens an existing file for reading and writing, at record 0. Returns 0 or the code:
  // 2 no such file, 3 no such folder, 4 no free handle, 5 access denied or read-only.
  int TryOpen();
  void Open(std::source_location where = std::source_location::current());
  // Creates the file, or empties an existing one, open for reading and writing at record 0.
  void Create(std::source_location where = std::source_location::current());
  // Opens the file, or creates it when there is none. Any other failure to open is the
  // open's error: creating then would empty a file that is there.
  void OpenOrCreate(std::source_location where = std::source_location::current());

  // Fewer bytes than a whole record (at the end, or a partial last record): error 100.
  void Read(std::span<uint8_t> record, std::source_location where = std::source_location::current());
  // A record that cannot be stored whole (disk full): error 101, and the file keeps its
  // old length rather than end in part of a record. Writing at the position equal to the
  // record count appends.
  void Write(std::span<const uint8_t> record, std::source_location where = std::source_location::current());
  // A position past the end is no error until a read.
  // Adds a record at the end of the file, under the writers' lock, in one write with
  // O_APPEND: records other programs append at the same time are neither overwritten nor
  // mixed with it. A partial last record is cut first, as Write at the record count
  // overwrites it.
  void Append(std::span<const uint8_t> record, std::source_location where = std::source_location::current());
  void Seek(int32_t record, std::source_location where = std::source_location::current());
  int32_t Position(std::source_location where = std::source_location::current()) const;
  // Whole records only: a partial record at the end is not counted.
  int32_t RecordCount(std::source_location where = std::source_location::current());
  // Compares bytes, not records: after the last whole record of a file that ends in a
  // partial one this is still false, and the next read fails with 100.
  bool Eof(std::source_location where = std::source_location::current());
  void Close(std::source_location where = std::source_location::current());

  bool isOpen() const { return fd_ >= 0; }

 private:
  void RequireOpen(std::source_location where) const;
  int OpenFd(bool create);
  int64_t FileSize(std::source_location where);

  DosFiles& files_;
  std::string name_;
  std::size_t recordSize_;
  int fd_ = -1;
  int64_t bytePos_ = 0;
};

}  // namespace qn

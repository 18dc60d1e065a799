#include "dos_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dosfs/dos_names.h"
#include "dosfs/open_file.h"

namespace qn::kvdoor {
namespace {

constexpr int kCtrlZ = 0x1A;
constexpr std::size_t kChunk = 64 * 1024;

// Why a path named the DOS way was not found: what the system says of the path as
// written (a folder on the way that may not be entered, say), else that it is not there.
int WhyNotFound(const std::string& path) {
  std::string unixPath = path;
  std::replace(unixPath.begin(), unixPath.end(), '\\', '/');
  struct stat st {};
  if (unixPath.empty() || ::lstat(unixPath.c_str(), &st) == 0) return ENOENT;
  return errno;
}

// Opens a file named the DOS way for reading (dosfs/open_file.h): anything but a
// regular file, and a link of another user, give -1 at once. `error` gets the reason,
// `where` (when given) where the name led.
int OpenForReading(const std::string& path, int* error, dosfs::Target* where = nullptr) {
  const auto found = dosfs::FindDosPath(path);
  int fd = -1;
  if (found) {
    dosfs::Target target = dosfs::Resolve(*found);
    fd = dosfs::OpenTarget(target, O_RDONLY);
    if (where != nullptr) *where = std::move(target);
  }
  if (fd < 0 && error != nullptr) *error = found ? errno : WhyNotFound(path);
  return fd;
}

// read() that retries after signals; -1 only for real errors.
ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(fd, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace

std::unique_ptr<DosTextFile> DosTextFile::Open(const std::string& path, int* error, dosfs::Target* where) {
  int fd = OpenForReading(path, error, where);
  if (fd < 0) return nullptr;
  return std::unique_ptr<DosTextFile>(new DosTextFile(fd));
}

DosTextFile::DosTextFile(int fd) : fd_(fd) {}

DosTextFile::~DosTextFile() { ::close(fd_); }

int DosTextFile::RawPeek() {
  if (rawPos_ == raw_.size()) {
    if (ended_) return -1;
    raw_.resize(kChunk);
    ssize_t got = ReadSome(fd_, raw_.data(), raw_.size());
    // A read error mid-file ends the text there, as it did for fgets; the caller is told.
    if (got < 0) {
      failed_ = true;
      readError_ = errno;
    }
    raw_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    rawPos_ = 0;
    if (raw_.empty()) {
      ended_ = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(raw_[rawPos_]);
}

int DosTextFile::RawGet() {
  int c = RawPeek();
  if (c >= 0) ++rawPos_;
  return c;
}

int DosTextFile::Translate() {
  int c = RawGet();
  if (c == kCtrlZ) {
    ended_ = true;
    raw_.clear();
    rawPos_ = 0;
    return -1;
  }
  if (c == '\r' && RawPeek() == '\n') return RawGet();
  return c;
}

int DosTextFile::Peek(std::size_t ahead) {
  while (ahead_.size() <= ahead) {
    int c = Translate();
    if (c < 0) return -1;
    ahead_.push_back(static_cast<char>(c));
  }
  return static_cast<unsigned char>(ahead_[ahead]);
}

int DosTextFile::Get() {
  if (ahead_.empty()) return Translate();
  int c = static_cast<unsigned char>(ahead_[0]);
  ahead_.erase(0, 1);
  return c;
}

bool DosTextFile::ReadPiece(std::string& piece, std::size_t max) {
  std::string text;
  while (text.size() < max) {
    int c = Get();
    if (c < 0) break;
    text.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (text.empty()) return false;
  piece = std::move(text);
  return true;
}

std::optional<std::string> ReadBinaryPrefix(const std::string& path, std::size_t size, int* error) {
  int fd = OpenForReading(path, error);
  if (fd < 0) return std::nullopt;
  std::string bytes(size, '\0');
  std::size_t have = 0;
  int readError = 0;
  while (have < size) {
    ssize_t got = ReadSome(fd, bytes.data() + have, size - have);
    if (got < 0) readError = errno;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (have < size) {
    if (error != nullptr) *error = readError;
    return std::nullopt;
  }
  return bytes;
}

}  // namespace qn::kvdoor

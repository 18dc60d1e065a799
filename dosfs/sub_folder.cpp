/*
 * Opens, makes, reads and empties the folders and files inside a game directory, each name taken
 * relative to an already open folder descriptor and opened without following a link. OpenSubFolder
 * makes a folder with mkdirat or opens the one that is there, then keeps it only after checking
 * its owner and its write bit for others. WriteNewFile, ReadWholeFile and ChecksumFile work on
 * regular files of such a folder, and RemoveFolder empties one with FolderEntries before it
 * removes it.
 */
#include "dosfs/sub_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "dosfs/new_file.h"
#include "dosfs/rewrite.h"

namespace dosfs {

SubFolder OpenSubFolder(int parent, const std::string& name, bool create, const GameDir& game) {
  SubFolder sub;
  // mkdirat succeeds only for a missing name, so ShareNewFolder widens the modes only of a folder
  // this call made; any failure of mkdirat falls through to opening what is there.
  if (create && ::mkdirat(parent, name.c_str(), 0700) == 0) {
    sub.fd = Fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (sub.fd.valid()) ShareNewFolder(sub.fd.get(), parent);
  } else {
    sub.fd = Fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  }
  if (!sub.fd.valid()) {
    sub.error = errno;
    struct stat st {};
    // An open refused by O_NOFOLLOW or O_DIRECTORY is told apart from other failures by an
    // lstat-like look at the entry; ENOENT leaves `problem` empty so that a caller can treat it as
    // simply missing.
    if (sub.error != ENOENT && ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) {
      sub.problem = name + " is not a folder (a link, a file or a device in its place): remove it";
    } else if (sub.error != ENOENT) {
      sub.problem = name + " cannot be opened";
    }
    return sub;
  }
  struct stat st {};
  if (::fstat(sub.fd.get(), &st) != 0) {
    sub.error = errno;
  } else if (st.st_uid != 0 && st.st_uid != ::geteuid() && st.st_uid != game.st.st_uid) {
    sub.error = EACCES;
    sub.problem = name + " belongs to " + UserName(st.st_uid) +
                  ", who is neither root, you nor the game directory's owner: remove it";
  } else if ((st.st_mode & S_IWOTH) != 0) {
    sub.error = EACCES;
    sub.problem = name + " may be written by everyone: chmod o-w it";
  }
  // A non-zero error always goes with an invalid descriptor, so a caller can test either one.
  if (sub.error != 0) sub.fd.Reset();
  return sub;
}

std::vector<std::string> FolderEntries(int folder) {
  std::vector<std::string> names;
  // fdopendir takes ownership of the descriptor it is given and closedir closes it, so a fresh
  // descriptor for "." is used to keep the caller's `folder` open.
  const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return names;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

int WriteNewFile(int folder, const std::string& name, std::span<const uint8_t> bytes) {
  // O_EXCL with O_NOFOLLOW never opens an existing entry or a link; the file stays 0600 until it
  // is written and synced, and only then does ShareNewFile widen its modes.
  const Fd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return errno;
  int error = 0;
  if (WriteAt(fd.get(), bytes.data(), bytes.size(), 0) != bytes.size()) {
    error = errno != 0 ? errno : ENOSPC;
  } else if (!Sync(fd.get())) {
    error = errno;
  }
  if (error != 0) {
    (void)::unlinkat(folder, name.c_str(), 0);
    return error;
  }
  ShareNewFile(fd.get(), folder);
  return 0;
}

int ReadWholeFile(int folder, const std::string& name, std::vector<uint8_t>& bytes) {
  const Fd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return errno;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  // The size comes from fstat; a file that shrinks before it is read gives fewer bytes than this,
  // which counts as a failure.
  bytes.resize(static_cast<std::size_t>(st.st_size));
  const std::size_t got = ReadAt(fd.get(), bytes.data(), bytes.size(), 0);
  if (got != bytes.size()) return errno != 0 ? errno : EIO;
  return 0;
}

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  // One entry for each byte value, built once at the first call.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // Inverting on the way in and out lets a result go on, so Crc32(b, Crc32(a)) equals the CRC of a
  // followed by b.
  crc ^= 0xFFFFFFFFu;
  for (const uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

int ChecksumFile(int folder, const std::string& name, uint64_t& size, uint32_t& crc) {
  const Fd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return errno;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  std::vector<uint8_t> buffer(1 << 16);
  size = 0;
  crc = 0;
  // Reads until read returns 0 rather than up to the fstat size, so bytes added while it reads are
  // counted too.
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    size += static_cast<uint64_t>(n);
    crc = Crc32(std::span(buffer.data(), static_cast<std::size_t>(n)), crc);
  }
}

int StatEntry(int folder, const std::string& name, struct stat& st) {
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int RemoveFolder(int parent, const std::string& name) {
  {
    // The inner scope closes the folder's descriptor before the folder itself is removed.
    const Fd fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) return errno;
    // unlinkat with no flags fails on a folder inside, which stays; the final removal then fails
    // with that folder's errno.
    for (const std::string& entry : FolderEntries(fd.get())) (void)::unlinkat(fd.get(), entry.c_str(), 0);
  }
  return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace dosfs

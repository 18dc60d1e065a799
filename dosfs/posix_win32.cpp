// The POSIX calls of posix_win32.h over the wide-character Win32 API.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

int Fail(int error) {
  errno = error;
  return -1;
}

int FailWin32() { return Fail(qn_errno_of(::GetLastError())); }

bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

bool HasDrive(const std::wstring& p) {
  return p.size() >= 2 && p[1] == L':' && ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z'));
}

// "\\?\C:\x" or "\\?\UNC\server\share\x" for an absolute path without that prefix, so
// that the length limit of MAX_PATH does not apply and names such as NUL or CON are
// names, not devices.
std::wstring LongForm(const std::wstring& full) {
  if (full.rfind(L"\\\\?\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Full path of a path relative to the current folder (or an absolute one), "." and ".."
// worked out.
std::wstring FullPath(const std::wstring& path) {
  DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  full.resize(size);
  return full;
}

// `base` (a \\?\ folder path) with `rel` appended a part at a time: "." is skipped,
// ".." goes up, never above the volume.
std::wstring Append(std::wstring base, const std::wstring& rel) {
  // The part of `base` that ".." never goes above: "\\?\C:\" or "\\?\UNC\server\share\".
  std::size_t rootEnd = 0;
  if (base.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    rootEnd = base.find(L'\\', 8);
    rootEnd = rootEnd == std::wstring::npos ? base.size() : base.find(L'\\', rootEnd + 1);
    if (rootEnd == std::wstring::npos) rootEnd = base.size();
  } else {
    rootEnd = std::min<std::size_t>(base.size(), 6);  // \\?\C:
  }
  while (base.size() > rootEnd + 1 && base.back() == L'\\') base.pop_back();
  std::size_t start = 0;
  while (start <= rel.size()) {
    std::size_t end = start;
    while (end < rel.size() && !IsSlash(rel[end])) ++end;
    const std::wstring part = rel.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == L".") continue;
    if (part == L"..") {
      const std::size_t slash = base.find_last_of(L'\\');
      if (slash != std::wstring::npos && slash >= rootEnd) base.resize(slash);
      continue;
    }
    if (base.empty() || base.back() != L'\\') base += L'\\';
    base += part;
  }
  return base;
}

time_t TimeOf(const FILETIME& ft) {
  const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  if (ticks < 116444736000000000ULL) return 0;
  return static_cast<time_t>((ticks - 116444736000000000ULL) / 10000000ULL);
}

// What stat says of an open handle. `asLink`: the handle was opened on a reparse point
// itself, which then shows as a link.
int StatHandle(HANDLE h, struct qn_stat* st) {
  BY_HANDLE_FILE_INFORMATION info;
  std::memset(st, 0, sizeof *st);
  const DWORD type = ::GetFileType(h);
  if (type != FILE_TYPE_DISK) {
    st->st_mode = type == FILE_TYPE_PIPE ? S_IFIFO : S_IFCHR;
    st->st_nlink = 1;
    return 0;
  }
  if (!::GetFileInformationByHandle(h, &info)) return FailWin32();
  st->st_dev = info.dwVolumeSerialNumber;
  st->st_ino = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  st->st_nlink = info.nNumberOfLinks;
  st->st_size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  st->st_atime = TimeOf(info.ftLastAccessTime);
  st->st_mtime = TimeOf(info.ftLastWriteTime);
  st->st_ctime = TimeOf(info.ftCreationTime);
  const DWORD a = info.dwFileAttributes;
  if ((a & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    st->st_mode = S_IFLNK | 0777;
  } else if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    st->st_mode = S_IFDIR | 0755;
  } else {
    // The read-only attribute is DOS's: no write bit for anyone.
    st->st_mode = S_IFREG | ((a & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0644);
  }
  return 0;
}

bool IsDirectoryHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

DWORD AttributesOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileInformationByHandle(h, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

// True when the entry at `path` is a reparse point itself. Wine shows a Unix link to a
// folder as one only in the attributes a path gives, not in a handle's.
// A drive's top (which Wine keeps as a link to a Unix folder) is where a path starts, never
// a link inside it.
bool IsReparsePoint(const std::wstring& path) {
  if (path.size() <= 7 && path.rfind(L"\\\\?\\", 0) == 0 && path.size() >= 6 && path[5] == L':') return false;
  const DWORD a = ::GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Opens `path` only to look at it or remove it; a reparse point itself when `noFollow`.
HANDLE OpenToLook(const std::wstring& path, DWORD access, bool noFollow) {
  return ::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (noFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
}

// The file's position, kept across a positioned transfer (which moves it on Windows).
struct KeepPosition {
  HANDLE h;
  LARGE_INTEGER at{};
  bool known;
  explicit KeepPosition(HANDLE handle) : h(handle) {
    LARGE_INTEGER zero{};
    known = ::SetFilePointerEx(h, zero, &at, FILE_CURRENT) != 0;
  }
  ~KeepPosition() {
    if (known) ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
  }
};

}  // namespace

int qn_errno_of(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DELETE_PENDING:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANT_ACCESS_FILE:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return ENOTSUP;
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    default:
      return EIO;
  }
}

std::wstring qn_widen(const std::string& text) {
  if (text.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string qn_narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

namespace {

// The path each descriptor was opened with, for a folder whose final path the system
// cannot give (Wine cannot for one longer than MAX_PATH). A descriptor number the C
// run-time gives again gets its new path when it is opened here.
std::mutex g_openedLock;
std::map<int, std::wstring> g_opened;

void NoteOpened(int fd, const std::wstring& path) {
  const std::lock_guard<std::mutex> hold(g_openedLock);
  g_opened[fd] = path;
}

std::wstring OpenedPath(int fd) {
  const std::lock_guard<std::mutex> hold(g_openedLock);
  const auto found = g_opened.find(fd);
  return found == g_opened.end() ? std::wstring() : found->second;
}

std::wstring FolderPathWide(int folder) {
  if (folder == AT_FDCWD) return LongForm(FullPath(L"."));
  const HANDLE h = HandleOf(folder);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return OpenedPath(folder);
    if (n < path.size()) {
      path.resize(n);
      return LongForm(path);
    }
    path.resize(n + 1);
  }
}

}  // namespace

std::string qn_folder_path(int folder) { return qn_narrow(FolderPathWide(folder)); }

std::wstring qn_wide_path(int folder, const char* name) {
  const std::wstring wide = qn_widen(name);
  const bool absolute = (!wide.empty() && IsSlash(wide[0])) || HasDrive(wide);
  if (absolute || folder == AT_FDCWD) {
    if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
    return LongForm(FullPath(wide.empty() ? L"." : wide));
  }
  const std::wstring base = FolderPathWide(folder);
  if (base.empty()) return {};
  return Append(base, wide);
}

int qn_fstat(int fd, struct qn_stat* st) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return Fail(EBADF);
  return StatHandle(h, st);
}

int fstatat(int folder, const char* name, struct qn_stat* st, int flags) {
  const std::wstring path = qn_wide_path(folder, name);
  if (path.empty()) return Fail(EBADF);
  const HANDLE h = OpenToLook(path, FILE_READ_ATTRIBUTES, (flags & AT_SYMLINK_NOFOLLOW) != 0);
  if (h == INVALID_HANDLE_VALUE) return FailWin32();
  const int result = StatHandle(h, st);
  const int error = errno;
  ::CloseHandle(h);
  errno = error;
  if (result == 0 && (flags & AT_SYMLINK_NOFOLLOW) != 0 && !S_ISLNK(st->st_mode) && IsReparsePoint(path)) {
    st->st_mode = S_IFLNK | 0777;
  }
  return result;
}

int qn_stat(const char* path, struct qn_stat* st) { return fstatat(AT_FDCWD, path, st, 0); }
int qn_lstat(const char* path, struct qn_stat* st) { return fstatat(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW); }

int qn_stat(const wchar_t* path, struct qn_stat* st) { return qn_stat(qn_narrow(path).c_str(), st); }

int rename(const wchar_t* from, const wchar_t* to) {
  return renameat(AT_FDCWD, qn_narrow(from).c_str(), AT_FDCWD, qn_narrow(to).c_str());
}

int unlink(const wchar_t* path) { return unlinkat(AT_FDCWD, qn_narrow(path).c_str(), 0); }

int open(const wchar_t* path, int flags, int mode) { return openat(AT_FDCWD, qn_narrow(path).c_str(), flags, mode); }

int openat(int folder, const char* name, int flags, int mode) {
  const std::wstring path = qn_wide_path(folder, name);
  if (path.empty()) return Fail(EBADF);
  const int accessMode = flags & O_ACCMODE;
  DWORD access = 0;
  if ((flags & O_PATH) != 0) {
    access = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  } else if ((flags & O_DIRECTORY) != 0) {
    access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  } else {
    access = accessMode == O_WRONLY ? GENERIC_WRITE : accessMode == O_RDWR ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  }
  DWORD disposition = OPEN_EXISTING;
  if ((flags & O_CREAT) != 0) {
    disposition = (flags & O_EXCL) != 0 ? CREATE_NEW : OPEN_ALWAYS;
  } else if ((flags & O_TRUNC) != 0) {
    disposition = TRUNCATE_EXISTING;
  }
  DWORD attributes = FILE_FLAG_BACKUP_SEMANTICS;
  if ((flags & O_NOFOLLOW) != 0) attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
  // A new file without any write bit wanted is DOS's read-only file.
  if ((flags & O_CREAT) != 0 && (mode & 0222) == 0 && mode != 0) attributes |= FILE_ATTRIBUTE_READONLY;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, (flags & O_CLOEXEC) != 0 ? FALSE : TRUE};
  const HANDLE h = ::CreateFileW(path.c_str(), access, kShareAll, &sa, disposition, attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailWin32();
  const DWORD a = AttributesOf(h);
  int error = 0;
  if ((flags & O_NOFOLLOW) != 0 && IsReparsePoint(path)) {
    error = ELOOP;  // as O_NOFOLLOW fails on a link
  } else if ((flags & O_DIRECTORY) != 0 && (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY) == 0)) {
    error = ENOTDIR;
  } else if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0 && accessMode != O_RDONLY) {
    error = EISDIR;
  } else if ((flags & O_TRUNC) != 0 && (flags & O_CREAT) != 0 && !::SetEndOfFile(h)) {
    error = qn_errno_of(::GetLastError());
  }
  if (error != 0) {
    ::CloseHandle(h);
    return Fail(error);
  }
  int crtFlags = (flags & O_APPEND) != 0 ? _O_APPEND : 0;
  if (accessMode == O_RDONLY) crtFlags |= _O_RDONLY;
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), crtFlags);
  if (fd < 0) {
    ::CloseHandle(h);
    return Fail(EMFILE);
  }
  NoteOpened(fd, path);
  return fd;
}

int unlinkat(int folder, const char* name, int flags) {
  const std::wstring path = qn_wide_path(folder, name);
  if (path.empty()) return Fail(EBADF);
  const HANDLE h = OpenToLook(path, DELETE | FILE_READ_ATTRIBUTES, true);
  if (h == INVALID_HANDLE_VALUE) return FailWin32();
  const DWORD a = AttributesOf(h);
  const bool folderEntry = a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                           (a & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && !IsReparsePoint(path);
  if (folderEntry != ((flags & AT_REMOVEDIR) != 0)) {
    ::CloseHandle(h);
    return Fail(folderEntry ? EISDIR : ENOTDIR);
  }
  // The name goes at once where the file system can (Windows 10's POSIX semantics), not
  // only when the last process that has the file open closes it; else as Windows always did.
  struct {
    DWORD Flags;
  } posixDelete{0x1 /* DELETE */ | 0x2 /* POSIX_SEMANTICS */};
  bool done = ::SetFileInformationByHandle(h, static_cast<FILE_INFO_BY_HANDLE_CLASS>(21) /* FileDispositionInfoEx */,
                                           &posixDelete, sizeof posixDelete) != 0;
  if (!done) {
    FILE_DISPOSITION_INFO dispose{TRUE};
    done = ::SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose) != 0;
  }
  const DWORD error = ::GetLastError();
  ::CloseHandle(h);
  if (!done) return Fail(qn_errno_of(error));
  return 0;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  const std::wstring source = qn_wide_path(fromFolder, from), target = qn_wide_path(toFolder, to);
  if (source.empty() || target.empty()) return Fail(EBADF);
  const DWORD old = ::GetFileAttributesW(target.c_str());
  if (old != INVALID_FILE_ATTRIBUTES && (old & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
    // Replacing a file: the new contents take the old file's attributes (hidden, system,
    // archive: the ones a sysop or the DOS game set), whichever way they are put in place.
    const DWORD kept = old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    ::SetFileAttributesW(source.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
    // ReplaceFileW keeps its access list and creation time too.
    if (::ReplaceFileW(target.c_str(), source.c_str(), nullptr,
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
      return 0;
    }
    // Where it cannot (another file system, an old Windows), the file is renamed over
    // the old one.
  }
  if (!::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return FailWin32();
  }
  return 0;
}

int mkdirat(int folder, const char* name, int) {
  const std::wstring path = qn_wide_path(folder, name);
  if (path.empty()) return Fail(EBADF);
  return ::CreateDirectoryW(path.c_str(), nullptr) ? 0 : FailWin32();
}

ssize_t readlinkat(int, const char*, char*, size_t) {
  // Reparse points are never followed: there is nothing to read.
  return Fail(EINVAL);
}

int faccessat(int folder, const char* name, int mode, int) {
  const std::wstring path = qn_wide_path(folder, name);
  if (path.empty()) return Fail(EBADF);
  const DWORD a = ::GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return FailWin32();
  if ((mode & W_OK) != 0 && (a & FILE_ATTRIBUTE_READONLY) != 0 && (a & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return Fail(EACCES);
  }
  return 0;
}

// Where a positioned read or write starts, and how much of it one call takes (a DWORD's
// worth at most: the caller loops, as it does for a short count on Unix).
static OVERLAPPED OverlappedAt(int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return at;
}
static DWORD OneCallChunk(size_t size) { return size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size); }

ssize_t pread(int fd, void* buffer, size_t size, int64_t offset) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return Fail(EBADF);
  const KeepPosition keep(h);
  OVERLAPPED at = OverlappedAt(offset);
  DWORD done = 0;
  const DWORD chunk = OneCallChunk(size);
  if (!::ReadFile(h, buffer, chunk, &done, &at)) {
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    return FailWin32();
  }
  return static_cast<ssize_t>(done);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, int64_t offset) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return Fail(EBADF);
  const KeepPosition keep(h);
  OVERLAPPED at = OverlappedAt(offset);
  DWORD done = 0;
  const DWORD chunk = OneCallChunk(size);
  if (!::WriteFile(h, buffer, chunk, &done, &at)) return FailWin32();
  return static_cast<ssize_t>(done);
}

int fsync(int fd) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return Fail(EBADF);
  // A folder's entries are written through by the renames themselves (MoveFileExW's
  // write-through); a folder handle cannot be flushed.
  if (IsDirectoryHandle(h)) return Fail(EINVAL);
  return ::FlushFileBuffers(h) ? 0 : FailWin32();
}

int fchmod(int fd, int mode) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return Fail(EBADF);
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return FailWin32();
  if ((basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
  const DWORD was = basic.FileAttributes;
  if ((mode & 0222) == 0) {
    basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  } else {
    basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  }
  if (basic.FileAttributes == was) return 0;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) ? 0 : FailWin32();
}

int fchown(int, uid_t, gid_t) { return 0; }  // no owner numbers: nothing to give

int fcntl(int fd, int command, int value) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return Fail(EBADF);
  switch (command) {
    case F_GETFD: {
      DWORD info = 0;
      if (!::GetHandleInformation(h, &info)) return FailWin32();
      return (info & HANDLE_FLAG_INHERIT) != 0 ? 0 : FD_CLOEXEC;
    }
    case F_SETFD:
      return ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, (value & FD_CLOEXEC) != 0 ? 0 : HANDLE_FLAG_INHERIT)
                 ? 0
                 : FailWin32();
    case F_GETFL:
    case F_SETFL:
      return 0;  // no blocking mode for a file
    default:
      return Fail(EINVAL);
  }
}

int flock(int fd, int operation) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return Fail(EBADF);
  OVERLAPPED first{};
  if ((operation & LOCK_UN) != 0) return ::UnlockFileEx(h, 0, 1, 0, &first) ? 0 : FailWin32();
  DWORD how = (operation & LOCK_EX) != 0 ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if ((operation & LOCK_NB) != 0) how |= LOCKFILE_FAIL_IMMEDIATELY;
  if (::LockFileEx(h, how, 0, 1, 0, &first)) return 0;
  const DWORD error = ::GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return Fail(EWOULDBLOCK);
  return Fail(qn_errno_of(error));
}

uid_t geteuid() { return 0; }
uid_t getuid() { return 0; }

int setenv(const char* name, const char* value, int overwrite) {
  if (overwrite == 0 && std::getenv(name) != nullptr) return 0;
  ::SetEnvironmentVariableW(qn_widen(name).c_str(), qn_widen(value).c_str());
  return ::_putenv_s(name, value) == 0 ? 0 : Fail(EINVAL);
}

int unsetenv(const char* name) {
  ::SetEnvironmentVariableW(qn_widen(name).c_str(), nullptr);
  return ::_putenv_s(name, "") == 0 ? 0 : Fail(EINVAL);
}

struct qn_dir {
  int fd;
  HANDLE find;
  WIN32_FIND_DATAW data;
  bool pending;  // `data` holds an entry not yet handed out
  dirent entry;
};

DIR* fdopendir(int folder) {
  const std::wstring path = FolderPathWide(folder);
  if (path.empty()) {
    errno = EBADF;
    return nullptr;
  }
  auto* dir = new qn_dir{};
  dir->fd = folder;
  dir->find = ::FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &dir->data, FindExSearchNameMatch, nullptr, 0);
  dir->pending = dir->find != INVALID_HANDLE_VALUE;
  return dir;
}

dirent* readdir(DIR* dir) {
  if (dir == nullptr || !dir->pending) return nullptr;
  const std::string name = qn_narrow(dir->data.cFileName);
  std::snprintf(dir->entry.d_name, sizeof dir->entry.d_name, "%s", name.c_str());
  dir->pending = ::FindNextFileW(dir->find, &dir->data) != 0;
  return &dir->entry;
}

int closedir(DIR* dir) {
  if (dir == nullptr) return Fail(EBADF);
  if (dir->find != INVALID_HANDLE_VALUE) ::FindClose(dir->find);
  ::close(dir->fd);
  delete dir;
  return 0;
}

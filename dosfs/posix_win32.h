// The POSIX calls the file library and the programs make, in Win32 terms, so that the
// code both systems share is the same code. A Windows build includes this header ahead
// of every file (cmake/windows.cmake); a Unix build never sees it.
//
// - A descriptor is a C run-time descriptor (an int) over a Win32 HANDLE opened with
//   CreateFileW, sharing read, write and delete, so the DOS game under an emulator (another
//   process) reads and writes the files as before; _get_osfhandle gives the HANDLE back.
//   A folder is opened the same way (FILE_FLAG_BACKUP_SEMANTICS) and stands for its
//   path in the *at calls: a name is looked up in the folder's own final path
//   (GetFinalPathNameByHandleW), as \\?\ paths, so long paths work.
// - Paths are UTF-8 inside the programs and turned into UTF-16 at every call.
// - Nothing is ever followed through a reparse point (a symbolic link or a junction):
//   an open with O_NOFOLLOW and a look with AT_SYMLINK_NOFOLLOW take the entry itself
//   (FILE_FLAG_OPEN_REPARSE_POINT), and such an entry shows as a link (S_IFLNK), which
//   the file library refuses as it refuses another user's link (trust_win32.cpp). Wine
//   shows a Unix link to a folder as a reparse point only in a path's attributes, so those
//   are asked too. A drive's top is where a path starts, never a link.
// - The writers' lock and the game lock are byte-range locks (folder_lock.h, game_lock.h).
// - Windows has no owner number to compare: st_uid and st_gid are 0 for every entry and
//   geteuid() is 0, so the owner checks pass, and what this account may open is what
//   the folder's access list grants. The read-only attribute is the lack of write bits.
// - errno takes the Unix values (ENOENT, EACCES, EEXIST, ENOSPC, ...) of each failure.
#pragma once

#ifdef __cplusplus

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#ifndef EDQUOT
#define EDQUOT 1133  // no quotas: never given, only compared with
#endif

// open flags of Unix that the run-time lacks (kept out of its own bits).
#define O_CLOEXEC _O_NOINHERIT
#define O_NOFOLLOW 0x01000000
#define O_DIRECTORY 0x02000000
#define O_PATH 0x04000000
#define O_NONBLOCK 0x08000000
#define O_NOCTTY 0

#define AT_FDCWD (-100)
#define AT_SYMLINK_NOFOLLOW 0x100
#define AT_REMOVEDIR 0x200
#define AT_EACCESS 0x200

#define F_GETFD 1
#define F_SETFD 2
#define F_GETFL 3
#define F_SETFL 4
#define FD_CLOEXEC 1

#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8

#define S_IFLNK 0xA000
#define S_IFSOCK 0xC000
#define S_ISVTX 0x0200
#define S_ISUID 0x0800
#define S_ISGID 0x0400
#ifndef S_ISLNK
#define S_ISLNK(m) (((m) & S_IFMT) == S_IFLNK)
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(m) (((m) & S_IFMT) == S_IFSOCK)
#endif
#ifndef S_ISFIFO
#define S_ISFIFO(m) (((m) & S_IFMT) == S_IFIFO)
#endif
#ifndef S_ISCHR
#define S_ISCHR(m) (((m) & S_IFMT) == S_IFCHR)
#endif

// No sparse files are looked for: lseek fails on these with EINVAL, and the whole file
// counts as data.
#define SEEK_DATA 3
#define SEEK_HOLE 4

// Signals Windows does not send; their numbers serve only to be compared with.
#define SIGHUP 1
#define SIGQUIT 3

typedef unsigned int uid_t;
typedef unsigned int gid_t;

// The run-time's own struct stat has a 16-bit st_ino, too small to tell files apart:
// this one has the volume serial and the 64-bit file index of the file system.
struct qn_stat {
  uint64_t st_dev;
  uint64_t st_ino;
  unsigned st_mode;
  unsigned st_nlink;
  uid_t st_uid;
  gid_t st_gid;
  int64_t st_size;
  time_t st_atime;
  time_t st_mtime;
  time_t st_ctime;
};
#define stat qn_stat
#define fstat qn_fstat
#define lstat qn_lstat

// A function beside the struct of the same name, as stat() is beside struct stat.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
int qn_stat(const char* path, struct qn_stat* st);
#pragma GCC diagnostic pop
int qn_lstat(const char* path, struct qn_stat* st);
int qn_fstat(int fd, struct qn_stat* st);
int fstatat(int folder, const char* name, struct qn_stat* st, int flags);
int openat(int folder, const char* name, int flags, int mode = 0);
int unlinkat(int folder, const char* name, int flags);
int renameat(int fromFolder, const char* from, int toFolder, const char* to);
int mkdirat(int folder, const char* name, int mode);
ssize_t readlinkat(int folder, const char* name, char* buffer, size_t size);
int faccessat(int folder, const char* name, int mode, int flags);
ssize_t pread(int fd, void* buffer, size_t size, int64_t offset);
ssize_t pwrite(int fd, const void* buffer, size_t size, int64_t offset);
int fsync(int fd);
int fchmod(int fd, int mode);
int fchown(int fd, uid_t owner, gid_t group);
int fcntl(int fd, int command, int value = 0);
int flock(int fd, int operation);
uid_t geteuid();
uid_t getuid();
inline gid_t getgid() { return 0; }
inline gid_t getegid() { return 0; }
int setenv(const char* name, const char* value, int overwrite);
int unsetenv(const char* name);

// The folder an open folder descriptor stands for, as a UTF-8 path (\\?\ form); "" when
// the descriptor is none. AT_FDCWD gives the current folder.
#include <string>
std::string qn_folder_path(int folder);
// The UTF-16 path of `name` in the folder `folder` (an absolute name stands alone).
std::wstring qn_wide_path(int folder, const char* name);
// The same calls for the wide paths std::filesystem::path gives on Windows.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
int qn_stat(const wchar_t* path, struct qn_stat* st);
#pragma GCC diagnostic pop
int rename(const wchar_t* from, const wchar_t* to);
int unlink(const wchar_t* path);
int open(const wchar_t* path, int flags, int mode = 0);
// UTF-8 and UTF-16 each way.
std::wstring qn_widen(const std::string& text);
std::string qn_narrow(const std::wstring& text);
// The errno of a Win32 error code.
int qn_errno_of(unsigned long error);

// Folders as Unix reads them (mingw's dirent.h, over the folder's path).
struct qn_dir;
typedef struct qn_dir DIR;
struct dirent {
  char d_name[1024];
};
DIR* fdopendir(int folder);
dirent* readdir(DIR* dir);
int closedir(DIR* dir);
#define _DIRENT_H_  // keep mingw's own, path-based and ANSI, out

#endif  // __cplusplus

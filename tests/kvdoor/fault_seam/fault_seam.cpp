// A fault seam for the real KVDOOR program, which has none of its own: the tests load
// it with LD_PRELOAD. It sees the file calls the program makes on files named relative
// to its working directory (the game directory), records them, and makes one fail.
//
//   QN_FAULT_LOG=path   every such call is appended to the file as a line "op name",
//                       with each run of digits in the name written as '#' (temporary
//                       names carry the process id)
//   QN_FAULT_AT=n       the nth such call (from 1) fails ...
//   QN_FAULT_ERRNO=e    ... with errno e; with 0 a read comes up short instead: that read
//                       and every later one on the same file find the file's end
//
// The ops: open (for reading), create (open with O_CREAT), read, write, sync, close,
// rename (named by the new name); openat and renameat count as open and rename, of the
// name as given. Opening a folder (O_DIRECTORY, O_PATH) is no file operation and is not
// counted. A failing close still closes the descriptor.
#undef _FORTIFY_SOURCE
// A program built with 64-bit offsets (and time) on a 32-bit system calls open64 and
// openat64 where the source says open and openat. The seam is compiled without them, so
// that it defines both names, each its own symbol, whatever the build's settings.
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMaxFd = 1024;
constexpr std::size_t kNameSize = 96;

struct Descriptor {
  char name[kNameSize];  // empty: not watched
  bool ended;            // a short read was injected: nothing more to read
};

Descriptor g_fds[kMaxFd];
long g_calls = 0;

template <typename F>
F Next(const char* symbol) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, symbol));
}

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using RenameAtFn = int (*)(int, const char*, int, const char*);
using ReadFn = ssize_t (*)(int, void*, size_t);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using IntFn = int (*)(int);
using RenameFn = int (*)(const char*, const char*);

OpenFn RealOpen() {
  static OpenFn f = Next<OpenFn>("open");
  return f;
}
WriteFn RealWrite() {
  static WriteFn f = Next<WriteFn>("write");
  return f;
}
IntFn RealClose() {
  static IntFn f = Next<IntFn>("close");
  return f;
}

bool Watched(const char* path) { return path != nullptr && path[0] != '/' && path[0] != '\0'; }

void NameOf(const char* path, char* out) {
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  std::size_t n = 0;
  for (const char* p = base; *p && n + 1 < kNameSize; ++p) {
    if (*p >= '0' && *p <= '9') {
      if (n == 0 || out[n - 1] != '#') out[n++] = '#';
    } else {
      out[n++] = *p;
    }
  }
  out[n] = '\0';
}

// Counts the call and says what to do: 0 go on, an errno to fail with, -1 a short read.
int Check(const char* op, const char* name) {
  ++g_calls;
  if (const char* log = std::getenv("QN_FAULT_LOG")) {
    char line[kNameSize + 16];
    const int len = std::snprintf(line, sizeof line, "%s %s\n", op, name);
    const int fd = RealOpen()(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      (void)RealWrite()(fd, line, static_cast<std::size_t>(len));
      RealClose()(fd);
    }
  }
  const char* at = std::getenv("QN_FAULT_AT");
  if (at == nullptr || std::atol(at) != g_calls) return 0;
  const char* err = std::getenv("QN_FAULT_ERRNO");
  const int e = err ? std::atoi(err) : EIO;
  return e == 0 ? -1 : e;
}

const Descriptor* WatchedFd(int fd) { return fd >= 0 && fd < kMaxFd && g_fds[fd].name[0] ? &g_fds[fd] : nullptr; }

int OpenWatched(int at, const char* path, int flags, mode_t mode) {
  static OpenAtFn realOpenAt = Next<OpenAtFn>("openat");
  char name[kNameSize] = "";
  if (Watched(path) && (flags & (O_DIRECTORY | O_PATH)) == 0) {
    NameOf(path, name);
    const int fault = Check((flags & O_CREAT) ? "create" : "open", name);
    if (fault > 0) {
      errno = fault;
      return -1;
    }
  }
  const int fd = at == AT_FDCWD ? RealOpen()(path, flags, mode) : realOpenAt(at, path, flags, mode);
  if (fd >= 0 && fd < kMaxFd) {
    std::memcpy(g_fds[fd].name, name, kNameSize);
    g_fds[fd].ended = false;
  }
  return fd;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & O_CREAT) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return OpenWatched(AT_FDCWD, path, flags, mode);
}

// The same call under its large-file name, which a program built with 64-bit offsets on
// a 32-bit system calls.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int openat(int at, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & O_CREAT) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return OpenWatched(at, path, flags, mode);
}

int openat64(int at, const char* path, int flags, ...) __attribute__((alias("openat")));

ssize_t read(int fd, void* buffer, size_t size) {
  static ReadFn real = Next<ReadFn>("read");
  if (const Descriptor* d = WatchedFd(fd)) {
    const int fault = Check("read", d->name);
    if (fault > 0) {
      errno = fault;
      return -1;
    }
    if (fault < 0) g_fds[fd].ended = true;
    if (g_fds[fd].ended) return 0;
  }
  return real(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, size_t size) {
  if (const Descriptor* d = WatchedFd(fd)) {
    if (const int fault = Check("write", d->name); fault > 0) {
      errno = fault;
      return -1;
    }
  }
  return RealWrite()(fd, buffer, size);
}

int fsync(int fd) {
  static IntFn real = Next<IntFn>("fsync");
  if (const Descriptor* d = WatchedFd(fd)) {
    if (const int fault = Check("sync", d->name); fault > 0) {
      errno = fault;
      return -1;
    }
  }
  return real(fd);
}

int close(int fd) {
  int fault = 0;
  if (const Descriptor* d = WatchedFd(fd)) {
    fault = Check("close", d->name);
    g_fds[fd].name[0] = '\0';
  }
  const int result = RealClose()(fd);
  if (fault > 0) {
    errno = fault;
    return -1;
  }
  return result;
}

int rename(const char* from, const char* to) {
  static RenameFn real = Next<RenameFn>("rename");
  if (Watched(to)) {
    char name[kNameSize];
    NameOf(to, name);
    if (const int fault = Check("rename", name); fault > 0) {
      errno = fault;
      return -1;
    }
  }
  return real(from, to);
}

int renameat(int fromAt, const char* from, int toAt, const char* to) {
  static RenameAtFn real = Next<RenameAtFn>("renameat");
  if (Watched(to)) {
    char name[kNameSize];
    NameOf(to, name);
    if (const int fault = Check("rename", name); fault > 0) {
      errno = fault;
      return -1;
    }
  }
  return real(fromAt, from, toAt, to);
}

}  // extern "C"

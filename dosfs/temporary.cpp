#include "dosfs/temporary.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <random>

namespace dosfs {

namespace {

uint64_t RandomNumber() {
  uint64_t value = 0;
  if (::getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value)) return value;
  // No getrandom (an old kernel): the C++ library's own source of randomness.
  std::random_device device;
  return (uint64_t{device()} << 32) ^ device();
}

}  // namespace

int CreateTemporary(const std::string& target, std::string& name, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%020" PRIu64, RandomNumber());
    name = target + "." + digits + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace dosfs

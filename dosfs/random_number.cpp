#include "dosfs/random_number.h"

#include <sys/random.h>

#include <random>

namespace dosfs {

uint64_t RandomNumber() {
  uint64_t value = 0;
  if (::getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value)) return value;
  // No getrandom (an old kernel): the C++ library's own source of randomness.
  std::random_device device;
  return (uint64_t{device()} << 32) ^ device();
}

}  // namespace dosfs

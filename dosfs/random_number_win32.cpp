#include "dosfs/random_number.h"

#include <random>

namespace dosfs {

// The C++ library's source here is the system's own (rand_s, from RtlGenRandom).
uint64_t RandomNumber() {
  std::random_device device;
  return (uint64_t{device()} << 32) ^ device();
}

}  // namespace dosfs

// Numbers no other user can guess, for the names of temporary files.
#pragma once

#include <cstdint>

namespace dosfs {

uint64_t RandomNumber();

}  // namespace dosfs

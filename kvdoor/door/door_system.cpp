/*
 * Unix versions of the door's system calls, returning errno on failure.
 */
#include "door_system.h"

#include <unistd.h>

#include <cerrno>

namespace qn::door {

int EnterFolder(const std::string& folder) { return ::chdir(folder.c_str()) == 0 ? 0 : errno; }

std::int64_t OwnProcessId() { return static_cast<std::int64_t>(::getpid()); }

}  // namespace qn::door

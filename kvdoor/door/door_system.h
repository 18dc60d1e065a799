// What the door asks of the system besides its programs and its screen.
#pragma once

#include <cstdint>
#include <string>

namespace qn::door {

// Makes `folder` the current directory: 0, or the errno of why it could not be.
int EnterFolder(const std::string& folder);

// This process's number, for the lock's note and the log.
std::int64_t OwnProcessId();

}  // namespace qn::door

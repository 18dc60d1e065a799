/*
 * Windows versions of the door's system calls, with UTF-16 paths and Win32 errors mapped to errno
 * values.
 */
#include <windows.h>

#include "door_system.h"
#include "door_win32.h"

namespace qn::door {

int EnterFolder(const std::string& folder) {
  return ::SetCurrentDirectoryW(win32::Wide(folder).c_str()) ? 0 : win32::Errno(::GetLastError());
}

std::int64_t OwnProcessId() { return static_cast<std::int64_t>(::GetCurrentProcessId()); }

}  // namespace qn::door

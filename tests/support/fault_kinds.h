// The kinds of failure the fault tests give a file call, with the errno each one is, for
// every suite (std and the C library only).
#pragma once

#include <cerrno>

namespace qn::fault_kinds {

enum class Fault { FullDisk, AccessDenied, IoError, ShortRead };
inline constexpr Fault kFaults[] = {Fault::FullDisk, Fault::AccessDenied, Fault::IoError, Fault::ShortRead};

inline const char* NameOf(Fault f) {
  switch (f) {
    case Fault::FullDisk: return "full disk (ENOSPC)";
    case Fault::AccessDenied: return "access denied (EACCES)";
    case Fault::IoError: return "I/O error (EIO)";
    case Fault::ShortRead: return "short read";
  }
  return "?";
}

// A short read is no errno: 0.
inline int ErrnoOf(Fault f) {
  switch (f) {
    case Fault::FullDisk: return ENOSPC;
    case Fault::AccessDenied: return EACCES;
    case Fault::IoError: return EIO;
    case Fault::ShortRead: return 0;
  }
  return EIO;
}

}  // namespace qn::fault_kinds

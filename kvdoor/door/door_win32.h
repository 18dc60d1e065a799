// What the door's Windows files share: text is UTF-8 inside the program and UTF-16 at
// every Win32 call, and Win32 errors reach the log as the errno values of the Unix build.
#pragma once

#include <windows.h>

#include <cerrno>
#include <string>

namespace qn::door::win32 {

// The conversion runs twice: first with no buffer, to learn the UTF-16 length, then to fill a
// string of that size. A failed conversion (n of 0) gives an empty string rather than an error.
inline std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// The same two-pass sizing, from UTF-16 to UTF-8; a failed conversion gives an empty string.
inline std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
  std::string narrow(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr, nullptr);
  }
  return narrow;
}

// Every Win32 error not listed becomes EIO.
inline int Errno(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH: return ENOEXEC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
  }
}

// A handle that is closed with its owner.
class Handle {
 public:
  Handle() = default;
  // INVALID_HANDLE_VALUE, which some Win32 calls return on failure, is kept as null, so valid()
  // and the destructor treat both failure values alike.
  explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~Handle() {
    if (h_ != nullptr) ::CloseHandle(h_);
  }
  Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = nullptr; }
  // Closes the handle already owned before taking the other's. Self-assignment is skipped, so a
  // kept handle is never closed.
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      if (h_ != nullptr) ::CloseHandle(h_);
      h_ = other.h_;
      other.h_ = nullptr;
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr; }
  // Ownership passes to the caller, who must close the returned handle.
  HANDLE release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  HANDLE h_ = nullptr;
};

}  // namespace qn::door::win32

// Windows has no system log a program may write plain lines to (the event log wants a
// registered source), so the sysop's lines go to the file -l names, else KVDOOR.LOG in
// the game directory.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <ctime>

#include "door_log.h"
#include "door_options.h"
#include "door_win32.h"
#include "messages.h"

namespace qn::door {
namespace {

constexpr const char* kDefaultLog = "KVDOOR.LOG";

bool IsReparsePoint(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Whether a folder on the way to `path` is a symbolic link or a junction: a member's
// junction in the game directory would lead the BBS's account to append to its own files.
bool ThroughReparsePoint(const std::wstring& path) {
  for (std::size_t at = path.find_first_of(L"\\/"); at != std::wstring::npos;
       at = path.find_first_of(L"\\/", at + 1)) {
    const std::wstring folder = path.substr(0, at);
    if (folder.empty() || folder.back() == L':' || folder == L"\\" || folder == L"\\\\") continue;  // roots
    if (IsReparsePoint(folder)) return true;
  }
  return false;
}

}  // namespace

int OpenLogFile(const std::string& path, int /*at: the current folder on Windows*/) {
  const std::wstring wide = win32::Wide(path);
  if (ThroughReparsePoint(wide)) {
    errno = EACCES;
    return -1;
  }
  // FILE_APPEND_DATA alone: every write lands at the end, whole, whoever else appends.
  // The link itself is opened, never its target, and a new file is made only where
  // nothing was.
  win32::Handle file(::CreateFileW(wide.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    errno = win32::Errno(::GetLastError());
    return -1;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    errno = EACCES;
    return -1;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_APPEND | _O_BINARY);
  if (fd < 0) return -1;
  file.release();
  return fd;
}

void DoorLog::OpenDefault(int game) { file_ = dosfs::Fd(OpenLogFile(kDefaultLog, game)); }

void DoorLog::Note(const std::string& text) {
  if (!file_.valid()) return;  // nowhere the sysop would look, and never the caller's screen
  char when[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_s(&local, &now) == 0) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  // One write a line, with the line end Notepad shows: lines of doors on other nodes
  // appended at the same moment stay whole.
  const std::string line = std::string(when) + " " + kProgram + "[" + std::to_string(::GetCurrentProcessId()) +
                           "]: " + text + "\r\n";
  DWORD written = 0;
  ::WriteFile(reinterpret_cast<HANDLE>(::_get_osfhandle(file_.get())), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
}

}  // namespace qn::door

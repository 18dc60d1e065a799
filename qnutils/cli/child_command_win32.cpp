#include "cli/child_command.h"

#include <windows.h>

namespace qn {

namespace {

// One argument as the C run-time's parser of a command line reads it back
// (CommandLineToArgvW's rules): quotes around it when it has a space, a tab or a quote
// or is empty, a backslash before each quote, and backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

std::string Why(DWORD error) {
  wchar_t* text = nullptr;
  ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring why = text != nullptr ? text : L"";
  if (text != nullptr) ::LocalFree(text);
  while (!why.empty() && (why.back() == L'\n' || why.back() == L'\r' || why.back() == L' ' || why.back() == L'.')) {
    why.pop_back();
  }
  return why.empty() ? "error " + std::to_string(error) : qn_narrow(why);
}

}  // namespace

// The command inherits the inheritable handles (the game lock's among them: PassOn made
// it so) as a Unix child inherits descriptors without close-on-exec.
int RunCommand(std::vector<std::string> command, std::string& error) {
  std::wstring line;
  for (const std::string& arg : command) line += (line.empty() ? L"" : L" ") + Quoted(qn_widen(arg));
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION child{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child)) {
    const DWORD why = ::GetLastError();
    if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND || why == ERROR_BAD_EXE_FORMAT) {
      const std::string text = "qnutils hold: cannot run " + command.front() + ": " + Why(why) + "\n";
      DWORD written = 0;
      ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
      return kCannotRun;
    }
    error = "cannot start " + command.front() + ": " + Why(why);
    return -1;
  }
  ::CloseHandle(child.hThread);
  DWORD code = 0;
  if (::WaitForSingleObject(child.hProcess, INFINITE) != WAIT_OBJECT_0 || !::GetExitCodeProcess(child.hProcess, &code)) {
    error = "lost " + command.front() + ": " + Why(::GetLastError());
    ::CloseHandle(child.hProcess);
    return -1;
  }
  ::CloseHandle(child.hProcess);
  return static_cast<int>(code);
}

}  // namespace qn

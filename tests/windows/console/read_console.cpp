// Reads the screen of another program's console, as the console holds it: the 80x25 cells
// at the buffer's corner, each its character and its attribute, so a test compares what a
// Windows program shows cell for cell, colours included (what a terminal in front of the
// console shows of the colours may differ: Wine's does).
//
//   read_console PROGRAM.EXE OUTPUT
//
// Attaches to the console of the first running process of that name, and writes OUTPUT:
// 25 lines of characters (UTF-8, one glyph a cell), then 25 lines of attributes (two hex
// digits a cell), then the console's title. Exit status 0, or 1 with the reason on standard error when there is no
// such process or its console cannot be read.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "../../support/utf8.h"

namespace {

constexpr int kCols = 80, kRows = 25;

DWORD ProcessNamed(const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0; more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  }
  CloseHandle(snapshot);
  return found;
}

int Fail(const char* what) {
  std::fprintf(stderr, "read_console: %s (error %lu)\n", what, static_cast<unsigned long>(GetLastError()));
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: read_console PROGRAM.EXE OUTPUT\n");
    return 2;
  }
  const DWORD pid = ProcessNamed(argv[1]);
  if (pid == 0) return Fail("no such process");
  FreeConsole();
  if (!AttachConsole(pid)) return Fail("cannot attach to its console");
  // CONOUT$ is the console's active screen buffer: the program's own, where it made one.
  HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return Fail("cannot open its screen");
  static CHAR_INFO cells[kRows * kCols];
  SMALL_RECT region{0, 0, kCols - 1, kRows - 1};
  if (!ReadConsoleOutputW(screen, cells, COORD{kCols, kRows}, COORD{0, 0}, &region)) return Fail("cannot read it");
  std::string text, attrs;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const CHAR_INFO& cell = cells[row * kCols + col];
      text += qn::Utf8Of(cell.Char.UnicodeChar);
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(cell.Attributes & 0xFF));
      attrs += hex;
    }
    text += '\n';
    attrs += '\n';
  }
  wchar_t title[1024];
  const DWORD titleLength = GetConsoleTitleW(title, 1024);
  for (DWORD i = 0; i < titleLength && i < 1024; ++i) attrs += qn::Utf8Of(title[i]);
  attrs += '\n';
  FILE* out = _wfopen(argv[2], L"wb");
  if (out == nullptr) return Fail("cannot write the output");
  std::fwrite(text.data(), 1, text.size(), out);
  std::fwrite(attrs.data(), 1, attrs.size(), out);
  std::fclose(out);
  return 0;
}

// The real terminal on Windows: the console's own cell and input API, not a byte stream.
//
// Screens go out through WriteConsoleOutputW: each cell its CP437 character as the Unicode
// glyph (so the console's code page does not matter) and the PC attribute byte as it is,
// which the console takes as the PC did (bit 7 a bright background; a console never
// blinks). Only the rectangles that changed are written (terminal/console_screen.h).
// Keys come from ReadConsoleInputW, mapped as terminal/console_keys.h says. The program
// draws on a screen buffer of its own, the console's alternate screen: at the end the
// sysop's buffer comes back with its text and cursor, and the input mode, code pages,
// cursor and title are given back (terminal/terminal_signals_win32.h, on every way out).
//
// The character set of a Unix terminal (QNUTILS_CHARSET, the locale) has no meaning
// here: the console is given Unicode cells.
//
// Windows 10 and 11 (conhost and Windows Terminal) and Windows 7 and 8.1 (the classic
// conhost) all have this API: it is the console's original one, and nothing here needs a
// later Windows (no VT mode is asked for). What differs on the old consoles, from
// Windows's documentation, never tried: a raster font (Windows 7's default) has only the
// glyphs of the system's OEM code page, and the console draws a cell's character through
// its output code page into that font; so the program sets code page 437 while it runs,
// which gives every glyph where the system's code page is 437 (the US) whatever chcp set,
// and elsewhere the sysop picks Lucida Console or Consolas, which show the Unicode glyphs.
// Windows 7's console window is 80x25 by default (300 rows of buffer); a smaller window
// is grown to 80x25 where the display allows, else the size notice shows. Its buffer does
// not follow the window, so a window resized there sends no size event: the size is also
// looked at when the window gets the focus back.
#include "terminal/real_terminal.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <vector>

#include "platform/cp437.h"
#include "platform/runtime.h"
#include "terminal/ansi_writer.h"
#include "terminal/console_keys.h"
#include "terminal/console_screen.h"
#include "terminal/terminal_signals_win32.h"

namespace qn {

namespace {

namespace sig = terminal_signals;

// The portable key table names Windows's numbers itself.
static_assert(console::kRightAlt == RIGHT_ALT_PRESSED && console::kLeftAlt == LEFT_ALT_PRESSED &&
              console::kRightCtrl == RIGHT_CTRL_PRESSED && console::kLeftCtrl == LEFT_CTRL_PRESSED &&
              console::kShift == SHIFT_PRESSED && console::kNumLock == NUMLOCK_ON &&
              console::kEnhancedKey == ENHANCED_KEY);
static_assert(console::kVkBack == VK_BACK && console::kVkTab == VK_TAB && console::kVkClear == VK_CLEAR &&
              console::kVkReturn == VK_RETURN && console::kVkMenu == VK_MENU && console::kVkEscape == VK_ESCAPE &&
              console::kVkPrior == VK_PRIOR && console::kVkNext == VK_NEXT && console::kVkEnd == VK_END &&
              console::kVkHome == VK_HOME && console::kVkLeft == VK_LEFT && console::kVkUp == VK_UP &&
              console::kVkRight == VK_RIGHT && console::kVkDown == VK_DOWN && console::kVkInsert == VK_INSERT &&
              console::kVkDelete == VK_DELETE && console::kVkF1 == VK_F1 && console::kVkF10 == VK_F10 &&
              console::kVkF11 == VK_F11 && console::kVkF24 == VK_F24 && console::kVkNumpad0 == VK_NUMPAD0 &&
              console::kVkNumpad9 == VK_NUMPAD9);

constexpr const char* kNoConsole =
    "QNUTILS needs a console window: this program has none (CONIN$ and CONOUT$ cannot be opened).";
constexpr WORD kPlainAttribute = 0x07;  // light grey on black, the console's and the PC's default

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// The console itself, whatever standard input and output were redirected to.
HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

SHORT Short(int n) { return static_cast<SHORT>(n); }

class ConsoleTerminal final : public RealTerminal {
 public:
  ConsoleTerminal(HANDLE in, HANDLE out, HANDLE screen) : in_(in), out_(out), screen_(screen) {
    // Key events one by one, with the size changes; Ctrl-C and Ctrl-Break stay the
    // console's, which sends them to the control handler (the interrupt). No line
    // editing, no echo, no mouse, no VT sequences in place of key events. Quick Edit and
    // Insert are left as the sysop set them (no ENABLE_EXTENDED_FLAGS).
    SetConsoleMode(in_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
    if (IsValidCodePage(437)) SetConsoleOutputCP(437);
    MeasureSize();
    Clear();
  }
  ~ConsoleTerminal() override { Restore(); }

  void Present(const Frame& frame) override {
    if (restored_) return;
    frame_ = frame;
    haveFrame_ = true;
    Service(false);
    Show();
  }

  Key ReadKey() override {
    CheckOpen();
    for (;;) {
      Service(true);
      if (!pending_.empty()) {
        const Key key = pending_.front();
        pending_.pop_front();
        // Keys typed while the size notice hides the screen would act unseen.
        if (!tooSmall_) return key;
        continue;
      }
      Wait(INFINITE);
    }
  }

  bool KeyWaiting() override {
    CheckOpen();
    Service(true);
    if (pending_.empty()) Wait(0);
    Service(true);
    if (tooSmall_) pending_.clear();
    return !pending_.empty();
  }

  void Restore() override {
    if (restored_) return;
    restored_ = true;
    sig::Uninstall();
    if (screen_ != out_) CloseHandle(screen_);
    CloseHandle(in_);
    CloseHandle(out_);
  }

 private:
  void CheckOpen() const {
    if (restored_) throw std::logic_error("the terminal was already given back");
  }

  // The buffer is made the window's size, but at least 80x25, and the window shown from
  // its corner: no scroll bars where the window is large enough, and the screen where the
  // sysop looks. A window smaller than 80x25 is grown where the display allows.
  void MeasureSize() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen_, &info)) {
      cols_ = kScreenCols;  // a console that cannot tell its size is taken at its word
      rows_ = kScreenRows;
      return;
    }
    int winCols = info.srWindow.Right - info.srWindow.Left + 1;
    int winRows = info.srWindow.Bottom - info.srWindow.Top + 1;
    const COORD largest = GetLargestConsoleWindowSize(screen_);
    const int wantCols = std::max(winCols, std::min<int>(kScreenCols, largest.X > 0 ? largest.X : kScreenCols));
    const int wantRows = std::max(winRows, std::min<int>(kScreenRows, largest.Y > 0 ? largest.Y : kScreenRows));
    // The window first to the corner (a buffer cannot shrink under it), then the buffer,
    // then the window grown into it.
    SMALL_RECT corner{0, 0, Short(winCols - 1), Short(winRows - 1)};
    SetConsoleWindowInfo(screen_, TRUE, &corner);
    COORD size{Short(std::max(wantCols, kScreenCols)), Short(std::max(wantRows, kScreenRows))};
    if (screen_ == out_) {
      // Drawing on the sysop's own buffer (no screen buffer of its own): its lines are kept.
      size.X = std::max(size.X, info.dwSize.X);
      size.Y = std::max(size.Y, info.dwSize.Y);
    }
    if (info.dwSize.X != size.X || info.dwSize.Y != size.Y) SetConsoleScreenBufferSize(screen_, size);
    if (wantCols != winCols || wantRows != winRows) {
      SMALL_RECT grown{0, 0, Short(wantCols - 1), Short(wantRows - 1)};
      SetConsoleWindowInfo(screen_, TRUE, &grown);
    }
    if (GetConsoleScreenBufferInfo(screen_, &info)) {
      winCols = info.srWindow.Right - info.srWindow.Left + 1;
      winRows = info.srWindow.Bottom - info.srWindow.Top + 1;
      bufferCells_ = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    }
    cols_ = winCols;
    rows_ = winRows;
  }

  // Blanks the whole buffer; what it showed is no longer known.
  void Clear() {
    DWORD done = 0;
    FillConsoleOutputCharacterW(screen_, L' ', bufferCells_, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(screen_, kPlainAttribute, bufferCells_, COORD{0, 0}, &done);
    shownKnown_ = false;
    cursorShown_ = -1;
  }

  // Acts on what the control handler and the input flagged. An interrupt or a hang-up
  // ends the program through its normal exit path, where the console is given back.
  void Service(bool mayHalt) {
    if (resized_ || sizeToCheck_) {
      const int cols = cols_, rows = rows_;
      const DWORD cells = bufferCells_;
      MeasureSize();
      if (resized_ || cols != cols_ || rows != rows_ || cells != bufferCells_) {
        // The console may have moved or rewrapped the buffer: what it shows is not known.
        Clear();
        noticeCols_ = noticeRows_ = 0;
        if (haveFrame_) Show();
      }
      resized_ = sizeToCheck_ = false;
    }
    if (!mayHalt) return;
    if (const int s = sig::TakeHalt()) throw ProgramHalt{128 + s};
    if (hungUp_) throw ProgramHalt{128 + sig::kHangUp};
  }

  void Show() {
    if (cols_ < kScreenCols || rows_ < kScreenRows) {
      if (!tooSmall_ || noticeCols_ != cols_ || noticeRows_ != rows_) ShowSizeNotice();
      tooSmall_ = true;
      return;
    }
    if (tooSmall_) {
      tooSmall_ = false;
      noticeCols_ = noticeRows_ = 0;
      Clear();
    }
    if (!haveFrame_) return;
    for (const CellRect& r : ChangedRectangles(shownKnown_ ? &shown_ : nullptr, frame_.cells)) Write(r);
    shown_ = frame_.cells;
    shownKnown_ = true;
    ShowCursor(frame_.cursorVisible, frame_.cursorCol - 1, frame_.cursorRow - 1);
  }

  void Write(const CellRect& r) {
    const int width = r.right - r.left + 1;
    const int height = r.bottom - r.top + 1;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::size_t at = static_cast<std::size_t>(((r.top + y) * kScreenCols + r.left + x) * 2);
        CHAR_INFO& cell = cells[static_cast<std::size_t>(y * width + x)];
        cell.Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(frame_.cells[at]));
        cell.Attributes = frame_.cells[at + 1];
      }
    }
    SMALL_RECT region{Short(r.left), Short(r.top), Short(r.right), Short(r.bottom)};
    WriteConsoleOutputW(screen_, cells.data(), COORD{Short(width), Short(height)}, COORD{0, 0}, &region);
  }

  void ShowCursor(bool visible, int col, int row) {
    if (visible && (col != cursorCol_ || row != cursorRow_ || cursorShown_ != 1)) {
      SetConsoleCursorPosition(screen_, COORD{Short(col), Short(row)});
      cursorCol_ = col;
      cursorRow_ = row;
    }
    if ((visible ? 1 : 0) == cursorShown_) return;
    CONSOLE_CURSOR_INFO info{};
    if (!GetConsoleCursorInfo(screen_, &info)) info.dwSize = 25;
    info.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(screen_, &info);
    cursorShown_ = visible ? 1 : 0;
  }

  // The notice in place of the screen, at the window's corner, the cursor hidden.
  void ShowSizeNotice() {
    Clear();
    const std::vector<std::string> lines = SizeNoticeLines(cols_, rows_);
    for (int i = 0; i < static_cast<int>(lines.size()) && i < rows_; ++i) {
      const std::wstring text = Wide(lines[static_cast<std::size_t>(i)]);  // ASCII alone
      DWORD done = 0;
      WriteConsoleOutputCharacterW(screen_, text.data(), static_cast<DWORD>(text.size()), COORD{0, Short(i)}, &done);
    }
    ShowCursor(false, 0, 0);
    noticeCols_ = cols_;
    noticeRows_ = rows_;
  }

  // Waits up to `timeoutMs` (INFINITE: until something happens) for input or a control
  // event, and takes the keys that arrived.
  void Wait(DWORD timeoutMs) {
    HANDLE handles[2] = {in_, sig::WakeEvent()};
    const DWORD ready = WaitForMultipleObjects(handles[1] != nullptr ? 2 : 1, handles, FALSE, timeoutMs);
    if (ready == WAIT_OBJECT_0) {
      TakeInput();
    } else if (ready == WAIT_FAILED) {
      hungUp_ = true;  // the console is gone: nobody can press a key any more
    }
  }

  void TakeInput() {
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(in_, &count)) {
      hungUp_ = true;
      return;
    }
    if (count == 0) return;
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!ReadConsoleInputW(in_, records, static_cast<DWORD>(std::size(records)), &got)) {
      hungUp_ = true;
      return;
    }
    std::vector<Key> keys;
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
        const ConsoleKeyEvent event{k.bKeyDown != FALSE, k.wRepeatCount, k.wVirtualKeyCode, k.wVirtualScanCode,
                                    static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState};
        AppendConsoleKeys(event, keys);
      } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resized_ = true;
      } else if (record.EventType == FOCUS_EVENT) {
        // A window resized without its buffer sends no size event; a look at the size
        // when the window is back in use catches that too.
        sizeToCheck_ = true;
      }
    }
    pending_.insert(pending_.end(), keys.begin(), keys.end());
  }

  HANDLE in_, out_, screen_;
  Frame frame_{};
  bool haveFrame_ = false;
  Cells shown_{};
  bool shownKnown_ = false;
  int cursorShown_ = -1, cursorCol_ = -1, cursorRow_ = -1;
  DWORD bufferCells_ = kScreenCols * kScreenRows;
  int cols_ = kScreenCols, rows_ = kScreenRows;
  bool tooSmall_ = false;
  int noticeCols_ = 0, noticeRows_ = 0;
  std::deque<Key> pending_;
  bool resized_ = false, sizeToCheck_ = false;
  bool hungUp_ = false;
  bool restored_ = false;
};

}  // namespace

std::unique_ptr<RealTerminal> RealTerminal::Open(std::string& error, std::string_view title) {
  HANDLE in = OpenConsole(L"CONIN$");
  HANDLE out = OpenConsole(L"CONOUT$");
  sig::SavedConsole saved;
  saved.input = in;
  saved.output = out;
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE) {
    saved.haveInputMode = GetConsoleMode(in, &saved.inputMode) != FALSE;
    saved.haveOutputMode = GetConsoleMode(out, &saved.outputMode) != FALSE;
  }
  if (!saved.haveInputMode || !saved.haveOutputMode) {
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    error = kNoConsole;
    return nullptr;
  }
  saved.inputCodePage = GetConsoleCP();
  saved.outputCodePage = GetConsoleOutputCP();
  saved.haveCursor = GetConsoleCursorInfo(out, &saved.cursor) != FALSE;
  // The title is shown only where there is one to give back at the end.
  // (An empty title is one too: a console started from a terminal under Wine has one.)
  wchar_t oldTitle[1024];
  SetLastError(ERROR_SUCCESS);
  const DWORD titleLength = GetConsoleTitleW(oldTitle, static_cast<DWORD>(std::size(oldTitle)));
  if ((titleLength > 0 || GetLastError() == ERROR_SUCCESS) && titleLength < std::size(oldTitle)) {
    saved.title.assign(oldTitle, titleLength);
    saved.haveTitle = true;
  }
  // The program's own screen buffer, the console's alternate screen. Without one the
  // program draws on the sysop's buffer, whose text is then lost, as on a terminal
  // without an alternate screen.
  HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen != INVALID_HANDLE_VALUE && !SetConsoleActiveScreenBuffer(screen)) {
    CloseHandle(screen);
    screen = INVALID_HANDLE_VALUE;
  }
  saved.screen = screen != INVALID_HANDLE_VALUE ? screen : out;
  if (!sig::Install(saved)) {
    if (saved.screen != out) {
      SetConsoleActiveScreenBuffer(out);
      CloseHandle(saved.screen);
    }
    CloseHandle(in);
    CloseHandle(out);
    error = "QNUTILS cannot take over the console: it is already in use by this program.";
    return nullptr;
  }
  if (saved.haveTitle && !title.empty()) SetConsoleTitleW(Wide(title).c_str());
  return std::make_unique<ConsoleTerminal>(in, out, saved.screen);
}

}  // namespace qn

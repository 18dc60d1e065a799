// The caller is on the door's standard handles: a console (a sysop trying the door, a
// BBS that gives its doors a console), a pipe (a BBS that relays a door's standard I/O),
// or nothing to read from (NUL, a closed handle).
#include <windows.h>

#include "caller_screen.h"

namespace qn::door {
namespace {

// The console hands over a key only with Enter in its usual line mode: take single keys
// while waiting, with no echo, and put the mode back as it was.
class OneKeyAtATime {
 public:
  explicit OneKeyAtATime(HANDLE in) : in_(in) {
    if (!::GetConsoleMode(in_, &saved_)) return;
    changed_ = ::SetConsoleMode(in_, saved_ & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) != 0;
  }
  ~OneKeyAtATime() {
    if (changed_) ::SetConsoleMode(in_, saved_);
  }
  OneKeyAtATime(const OneKeyAtATime&) = delete;
  OneKeyAtATime& operator=(const OneKeyAtATime&) = delete;

 private:
  HANDLE in_;
  DWORD saved_ = 0;
  bool changed_ = false;
};

DWORD MillisecondsLeft(std::chrono::steady_clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
}

// A key pressed on the console; its other events (a key let go, the mouse, the focus, a
// size change) are read and passed over.
void AwaitConsoleKey(HANDLE in, std::chrono::steady_clock::time_point until) {
  OneKeyAtATime keys(in);
  for (DWORD left; (left = MillisecondsLeft(until)) > 0;) {
    if (::WaitForSingleObject(in, left) != WAIT_OBJECT_0) return;
    INPUT_RECORD event{};
    DWORD n = 0;
    if (!::ReadConsoleInputW(in, &event, 1, &n) || n == 0) return;
    if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown) return;
  }
}

// Bytes in a pipe, or its end. A pipe cannot be waited on, so it is looked at now and then.
void AwaitPipedKey(HANDLE in, std::chrono::steady_clock::time_point until) {
  while (MillisecondsLeft(until) > 0) {
    DWORD available = 0;
    if (!::PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) return;  // the caller left
    if (available > 0) {
      char key[64];
      DWORD n = 0;
      ::ReadFile(in, key, available < sizeof key ? available : sizeof key, &n, nullptr);
      return;
    }
    ::Sleep(50);
  }
}

}  // namespace

void Show(const std::string& text) {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  for (std::size_t done = 0; done < text.size();) {
    DWORD n = 0;
    if (!::WriteFile(out, text.data() + done, static_cast<DWORD>(text.size() - done), &n, nullptr) || n == 0) {
      return;  // a caller who hung up reads nothing more
    }
    done += n;
  }
}

void Tell(const std::string& line, std::chrono::milliseconds reading) {
  Show(line + "\r\n");
  HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  const auto until = std::chrono::steady_clock::now() + reading;
  DWORD mode = 0;
  if (::GetConsoleMode(in, &mode)) {
    AwaitConsoleKey(in, until);
  } else if (::GetFileType(in) == FILE_TYPE_PIPE) {
    AwaitPipedKey(in, until);
  }
  // Anything else (NUL, no handle, a file) is at its end already: no one reads the line.
}

}  // namespace qn::door

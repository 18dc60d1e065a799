#include "caller_screen.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace qn::door {
namespace {

// A terminal in its usual line mode hands over a key only with Enter: take one key
// at a time while waiting, and put the terminal back as it was.
class OneKeyAtATime {
 public:
  OneKeyAtATime() {
    if (::isatty(0) == 0 || ::tcgetattr(0, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    changed_ = ::tcsetattr(0, TCSANOW, &raw) == 0;
  }
  ~OneKeyAtATime() {
    if (changed_) ::tcsetattr(0, TCSANOW, &saved_);
  }
  OneKeyAtATime(const OneKeyAtATime&) = delete;
  OneKeyAtATime& operator=(const OneKeyAtATime&) = delete;

 private:
  termios saved_{};
  bool changed_ = false;
};

}  // namespace

void Show(const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(1, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a caller who hung up reads nothing more
    done += static_cast<std::size_t>(n);
  }
}

void Tell(const std::string& line, std::chrono::milliseconds reading) {
  Show(line + "\r\n");
  OneKeyAtATime keys;
  const auto until = std::chrono::steady_clock::now() + reading;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd in{0, POLLIN, 0};
    const int ready = ::poll(&in, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    char key[64];
    [[maybe_unused]] const ssize_t n = ::read(0, key, sizeof key);  // a key, or the end: both end the wait
    return;
  }
}

}  // namespace qn::door

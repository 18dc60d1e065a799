#include "terminal/real_terminal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "terminal/ansi_writer.h"
#include "terminal/charset.h"
#include "terminal/key_decoder.h"
#include "platform/runtime.h"
#include "terminal/terminal_profile.h"
#include "terminal/terminal_signals.h"
#include "terminal/terminfo.h"

namespace qn {

namespace {

namespace sig = terminal_signals;
using Clock = std::chrono::steady_clock;

constexpr const char* kNoTerminal =
    "QNUTILS needs a terminal: standard input and output are not terminals, and /dev/tty cannot be opened.";

// Writes everything, retrying after partial writes and interruptions. A terminal that has
// gone away (EIO after a hang-up) is given up on: the hang-up ends the program anyway.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return;
    }
  }
}

// Raw input, but with ISIG kept: Ctrl-C, Ctrl-\ and Ctrl-Z still send their signals, which
// end or suspend the program through the handlers. Output is sent as written: the writer
// never relies on newline translation.
termios RawMode(const termios& cooked) {
  termios raw = cooked;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

std::string_view Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

class PosixTerminal final : public RealTerminal {
 public:
  PosixTerminal(int inFd, int outFd, int ownedFd, const termios& cooked, const TerminalProfile& profile,
                std::string_view title)
      : in_(inFd),
        out_(outFd),
        owned_(ownedFd),
        cooked_(cooked),
        profile_(profile),
        title_(title),
        writer_(profile),
        decoder_(KeyDecoder::EscDelayFrom(std::getenv("ESCDELAY")), profile.charset, profile.delIsDelete),
        clock_(Clock::now()) {
    EnterRawMode();
    MeasureSize();
  }
  ~PosixTerminal() override { Restore(); }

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
      if (auto key = decoder_.Next()) {
        // Keys typed while the size notice hides the screen would act unseen.
        if (!tooSmall_) return *key;
        continue;
      }
      Wait(decoder_.MsUntilTimeout());
    }
  }

  bool KeyWaiting() override {
    CheckOpen();
    Service(true);
    if (!decoder_.HasKey()) Wait(0);
    Service(true);
    if (tooSmall_) {
      while (decoder_.Next()) {
      }
    }
    return decoder_.HasKey();
  }

  void Restore() override {
    if (restored_) return;
    restored_ = true;
    WriteAll(out_, LeaveBytes());
    // Flush typed-ahead input so the tail of a key sequence cannot reach the shell.
    tcsetattr(in_, TCSAFLUSH, &cooked_);
    sig::Uninstall();
    if (owned_ >= 0) close(owned_);
  }

 private:
  void CheckOpen() const {
    if (restored_) throw std::logic_error("the terminal was already given back");
  }

  void EnterRawMode() {
    const termios raw = RawMode(cooked_);
    tcsetattr(in_, TCSANOW, &raw);
    WriteAll(out_, EnterScreen(profile_, title_));
    writer_.Invalidate();
  }

  void MeasureSize() {
    winsize ws{};
    // A terminal that cannot tell its size (a serial line) is taken at its word.
    if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      cols_ = ws.ws_col;
      rows_ = ws.ws_row;
    } else {
      cols_ = kScreenCols;
      rows_ = kScreenRows;
    }
    // The old size is put back at the end only while the terminal has the size it was
    // asked for: a window the sysop has sized since is left as they made it.
    const bool putBack = asked_ && cols_ == askedCols_ && rows_ == askedRows_;
    if (putBack != putSizeBack_) {
      putSizeBack_ = putBack;
      sig::SetLeave(LeaveBytes());
    }
  }

  // Too small: the terminal is asked once to grow to 80x25 (keeping any larger side), and
  // what it had is remembered to be put back at the end. Many terminals do as asked
  // (PuTTY, for one); the others ignore the request and the size notice stays.
  void AskToGrow() {
    if (asked_ || !profile_.resizeRequests) return;
    asked_ = true;
    oldCols_ = cols_;
    oldRows_ = rows_;
    askedCols_ = std::max(cols_, kScreenCols);
    askedRows_ = std::max(rows_, kScreenRows);
    WriteAll(out_, ResizeRequest(askedCols_, askedRows_));
  }

  // What gives the terminal back, the old size included where it was changed.
  std::string LeaveBytes() const {
    std::string leave = LeaveScreen(profile_, !title_.empty());
    if (putSizeBack_) leave += ResizeRequest(oldCols_, oldRows_);
    return leave;
  }

  // Acts on what the signal handlers flagged. A terminating signal or a hang-up ends the
  // program through its normal exit path, where the terminal is given back.
  void Service(bool mayHalt) {
    bool repaint = false;
    if (sig::TakeResume()) {
      // The stop gave the terminal back, at its old size: it is asked again if too small.
      if (putSizeBack_) asked_ = false;
      EnterRawMode();
      MeasureSize();
      repaint = true;
    }
    if (sig::TakeResize()) {
      MeasureSize();
      // Terminals reflow or clear on a resize: what they show is no longer known.
      writer_.Invalidate();
      noticeCols_ = noticeRows_ = 0;
      repaint = true;
    }
    if (repaint && haveFrame_) Show();
    if (!mayHalt) return;
    if (const int s = sig::TakeHalt()) throw ProgramHalt{128 + s};
    if (hungUp_) throw ProgramHalt{128 + SIGHUP};
  }

  void Show() {
    if (cols_ < kScreenCols || rows_ < kScreenRows) {
      AskToGrow();
      if (!tooSmall_ || noticeCols_ != cols_ || noticeRows_ != rows_) {
        WriteAll(out_, RenderSizeNotice(cols_, rows_, profile_.charset, profile_.sizeAdvice));
        noticeCols_ = cols_;
        noticeRows_ = rows_;
      }
      tooSmall_ = true;
      writer_.Invalidate();
      return;
    }
    if (tooSmall_) {
      tooSmall_ = false;
      noticeCols_ = noticeRows_ = 0;
      writer_.Invalidate();
    }
    if (!haveFrame_) return;
    const std::string bytes = writer_.Render(frame_);
    WriteAll(out_, bytes);
  }

  // Tells the decoder how much time passed, in whole milliseconds; the rest carries over.
  void AdvanceClock() {
    const auto now = Clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - clock_);
    clock_ += ms;
    decoder_.Elapsed(static_cast<int>(ms.count()));
  }

  // Waits up to `timeoutMs` (-1: until something happens) for input or a signal, and feeds
  // what arrived to the decoder.
  void Wait(int timeoutMs) {
    pollfd fds[2] = {{in_, POLLIN, 0}, {sig::WakeFd(), POLLIN, 0}};
    const int ready = poll(fds, 2, timeoutMs);
    AdvanceClock();
    if (ready <= 0) return;  // timeout, or interrupted by a signal: the caller looks again
    if (fds[1].revents & POLLIN) sig::DrainWake();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[256];
      const ssize_t n = read(in_, buf, sizeof buf);
      if (n > 0) {
        decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        hungUp_ = true;  // the terminal is gone: nobody can press a key any more
      }
    }
  }

  int in_, out_, owned_;
  termios cooked_;
  TerminalProfile profile_;
  std::string title_;
  AnsiWriter writer_;
  KeyDecoder decoder_;
  Clock::time_point clock_;
  Frame frame_{};
  bool haveFrame_ = false;
  int cols_ = kScreenCols, rows_ = kScreenRows;
  bool tooSmall_ = false;
  int noticeCols_ = 0, noticeRows_ = 0;
  bool asked_ = false, putSizeBack_ = false;  // asked to grow; to be put back at the end
  int oldCols_ = 0, oldRows_ = 0, askedCols_ = 0, askedRows_ = 0;
  bool hungUp_ = false;
  bool restored_ = false;
};

}  // namespace

std::unique_ptr<RealTerminal> RealTerminal::Open(std::string& error, std::string_view title) {
  // Chosen once, before the terminal is touched: a wrong setting leaves it as it was.
  const std::string_view term = Env("TERM");
  const auto charset = ChooseCharset(std::getenv(kCharsetVariable), term, LocaleCodeset(), error);
  if (!charset) return nullptr;
  const TerminalSigns signs = SignsFrom([](const char* name) { return !Env(name).empty(); });
  // Only a terminal that would get the erase needs its entry read.
  TerminfoBce bce;
  if (WireMeansFor(term, signs.insideMultiplexer()).eraseInColour) bce = TerminfoBackColourErase(term);
  const TerminalProfile profile = ProfileFor(term, *charset, signs, bce);
  if (!profile.title) title = {};
  int in = STDIN_FILENO;
  int out = STDOUT_FILENO;
  int owned = -1;
  if (!isatty(in) || !isatty(out)) {
    owned = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (owned < 0) {
      error = kNoTerminal;
      return nullptr;
    }
    in = out = owned;
  }
  termios cooked{};
  if (tcgetattr(in, &cooked) != 0) {
    if (owned >= 0) close(owned);
    error = kNoTerminal;
    return nullptr;
  }
  if (!sig::Install(out, cooked, LeaveScreen(profile, !title.empty()))) {
    if (owned >= 0) close(owned);
    error = "QNUTILS cannot take over the terminal: it is already in use by this program.";
    return nullptr;
  }
  return std::make_unique<PosixTerminal>(in, out, owned, cooked, profile, title);
}

}  // namespace qn

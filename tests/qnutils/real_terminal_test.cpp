// The real terminal on a pseudo-terminal: each case runs the terminal in a child process
// whose controlling terminal is a fresh pty, and watches the bytes and modes from the
// master side.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "terminal/ansi_writer.h"
#include "platform/machine.h"
#include "terminal/real_terminal.h"
#include "platform/runtime.h"
#include "ui/line_input.h"

namespace qn {
namespace {

// Codes the child ends with.
constexpr int kGotQ = 10, kGotUp = 11, kGotOther = 12, kGotEscape = 13, kGotLine = 14, kOpenFailed = 90,
              kModesNotRestored = 91, kOpenedTwice = 92;

struct Child {
  pid_t pid = -1;
  int master = -1;
  std::string output;
  std::size_t mark = 0;  // output before this has been matched already

  ~Child() {
    if (master >= 0) close(master);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // Reads the child's output until `text` appears after what was matched before.
  bool ReadUntil(std::string_view text, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const auto at = output.find(text, mark);
      if (at != std::string::npos) {
        mark = at + text.size();
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return false;  // the child closed the terminal
      output.append(buf, static_cast<std::size_t>(n));
    }
  }

  void Send(std::string_view bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

  void Resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);  // the kernel sends the child SIGWINCH
  }

  // Waits for the child to end, reading the rest of its output; returns its wait status.
  int Wait() {
    ReadUntil("\x01\x02 never printed", 10000);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }

  termios Modes() const {
    termios t{};
    tcgetattr(master, &t);  // a pty master reports its slave's modes
    return t;
  }
};

// Runs `body` in a child process on a new pty of the given size; its result is the exit code.
// `charset` is the value of QNUTILS_CHARSET, or nullptr for the UTF-8 set of the locale.
void Spawn(Child& c, int cols, int rows, const std::function<int()>& body, const char* charset = nullptr,
           const char* term = "xterm") {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
  ASSERT_GE(c.pid, 0);
  if (c.pid == 0) {
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    setenv("TERM", term, 1);
    setenv("ESCDELAY", "10", 1);
    // The UTF-8 character set, whatever the environment the tests run in.
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("QNUTILS_CHARSET");
    // What the terminal programs set says nothing of the pty: the tests set it themselves.
    for (const char* sign :
         {"TMUX", "STY", "XTERM_VERSION", "VTE_VERSION", "KONSOLE_VERSION", "KITTY_WINDOW_ID", "MLTERM"}) {
      unsetenv(sign);
    }
    if (charset) setenv("QNUTILS_CHARSET", charset, 1);
    _exit(body());
  }
}

Frame HelloFrame() {
  Frame f;
  for (int i = 0; i < kCellBytes; i += 2) {
    f.cells[i] = ' ';
    f.cells[i + 1] = 0x07;
  }
  int col = 1;
  for (char ch : std::string_view("HELLO")) {
    f.cells[CellOffset(col, 1)] = static_cast<uint8_t>(ch);
    f.cells[CellOffset(col++, 1) + 1] = 0x1F;
  }
  return f;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag;
}

// The program's shape: open, show a screen, wait for a key, give the terminal back.
int ShowHelloAndReadAKey() {
  termios before{};
  tcgetattr(STDIN_FILENO, &before);
  std::string error;
  auto term = RealTerminal::Open(error);
  if (!term) return kOpenFailed;
  std::string error2;
  if (RealTerminal::Open(error2) || error2.empty()) return kOpenedTwice;
  int code;
  try {
    term->Present(HelloFrame());
    const Key key = term->ReadKey();
    code = key == keys::Char('q')  ? kGotQ
           : key == keys::Up       ? kGotUp
           : key == keys::Escape   ? kGotEscape
                                   : kGotOther;
  } catch (const ProgramHalt& halt) {
    code = halt.code;
  }
  term->Restore();
  term->Restore();  // a second time changes nothing
  termios after{};
  tcgetattr(STDIN_FILENO, &after);
  return SameModes(before, after) ? code : kModesNotRestored;
}

TEST(RealTerminalTest, EntersRawModeDrawsReadsAKeyAndRestores) {
  Child c;
  Spawn(c, 80, 25, ShowHelloAndReadAKey);
  ASSERT_TRUE(c.ReadUntil(kEnterScreen));
  ASSERT_TRUE(c.ReadUntil("HELLO"));
  const termios raw = c.Modes();
  EXPECT_FALSE(raw.c_lflag & ICANON);
  EXPECT_FALSE(raw.c_lflag & ECHO);
  EXPECT_TRUE(raw.c_lflag & ISIG);  // Ctrl-C still signals
  EXPECT_FALSE(raw.c_iflag & IXON);
  EXPECT_FALSE(raw.c_iflag & ICRNL);
  c.Send("\x1b[A");
  ASSERT_TRUE(c.ReadUntil(kLeaveScreen));
  const int status = c.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kGotUp);
}

TEST(RealTerminalTest, SmallTerminalShowsANoticeUntilEnlarged) {
  Child c;
  Spawn(c, 80, 24, ShowHelloAndReadAKey);
  ASSERT_TRUE(c.ReadUntil("QNUTILS needs a terminal of at least 80x25; this one is 80x24. Please enlarge"));
  EXPECT_EQ(c.output.find("HELLO"), std::string::npos);
  c.Resize(80, 25);
  ASSERT_TRUE(c.ReadUntil("HELLO"));
  c.Resize(100, 20);
  ASSERT_TRUE(c.ReadUntil("this one is 100x20."));
  c.Resize(120, 40);
  ASSERT_TRUE(c.ReadUntil("\x1b[2J"));  // after the notice, everything is drawn again
  ASSERT_TRUE(c.ReadUntil("HELLO"));
  c.Send("q");
  const int status = c.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kGotQ);
}

TEST(RealTerminalTest, TerminatingSignalsLeaveThroughTheNormalExitPath) {
  struct Case {
    const char* keys;  // typed on the terminal, or nullptr to send `signal` directly
    int signal;
    int exitCode;
  };
  for (const Case& k : {Case{"\x03", SIGINT, 130}, Case{"\x1c", SIGQUIT, 131}, Case{nullptr, SIGTERM, 143},
                        Case{nullptr, SIGHUP, 129}}) {
    Child c;
    Spawn(c, 80, 25, ShowHelloAndReadAKey);
    ASSERT_TRUE(c.ReadUntil("HELLO"));
    if (k.keys) {
      c.Send(k.keys);
    } else {
      kill(c.pid, k.signal);
    }
    ASSERT_TRUE(c.ReadUntil(kLeaveScreen)) << "signal " << k.signal;
    const int status = c.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << k.signal;
    EXPECT_EQ(WEXITSTATUS(status), k.exitCode);  // kModesNotRestored if the modes were left raw
  }
}

TEST(RealTerminalTest, SuspendGivesTheTerminalBackAndResumeRepaints) {
  Child c;
  Spawn(c, 80, 25, ShowHelloAndReadAKey);
  ASSERT_TRUE(c.ReadUntil("HELLO"));
  // The child leads an orphaned process group, so the stop itself is skipped by the
  // kernel; the restore before it and the set-up after it still run.
  c.Send("\x1a");
  ASSERT_TRUE(c.ReadUntil(kLeaveScreen));
  ASSERT_TRUE(c.ReadUntil(kEnterScreen));
  ASSERT_TRUE(c.ReadUntil("HELLO"));  // a full repaint
  EXPECT_FALSE(c.Modes().c_lflag & ICANON);
  c.Send("\x1b");  // a lone ESC: Escape once the delay has passed
  const int status = c.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kGotEscape);
}

TEST(RealTerminalTest, EveryCharacterSetKeepsTheNoticeSuspendAndSignals) {
  const std::pair<const char*, Charset> sets[] = {
      {"utf8", Charset::Utf8}, {"cp437", Charset::Cp437}, {"ascii", Charset::Ascii}};
  for (auto [name, charset] : sets) {
    SCOPED_TRACE(name);
    const TerminalProfile profile = ProfileFor("xterm", charset);
    const std::string enter = EnterScreen(profile), leave = LeaveScreen(profile);
    Child c;
    Spawn(c, 80, 24, ShowHelloAndReadAKey, name);
    ASSERT_TRUE(c.ReadUntil("this one is 80x24. Please enlarge"));
    c.Resize(80, 25);
    ASSERT_TRUE(c.ReadUntil("HELLO"));
    c.Send("\x1a");  // suspended and resumed: given back, taken again, drawn again
    ASSERT_TRUE(c.ReadUntil(leave));
    ASSERT_TRUE(c.ReadUntil(enter));
    ASSERT_TRUE(c.ReadUntil("HELLO"));
    kill(c.pid, SIGTERM);
    ASSERT_TRUE(c.ReadUntil(leave));
    const int status = c.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 143);  // kModesNotRestored if the modes were left raw
    // A BBS terminal would print private modes and requests it does not know.
    EXPECT_EQ(c.output.find("\x1b[?") == std::string::npos, charset == Charset::Cp437);
    EXPECT_EQ(c.output.find("\x1b[8;25;80t") == std::string::npos, charset == Charset::Cp437);
  }
}

TEST(RealTerminalTest, TooSmallTerminalIsAskedToGrowAndItsSizePutBackAtTheEnd) {
  const struct {
    const char* how;
    int cols, rows;
    const char* request;    // the resize asked for, nullptr for none
    int grantCols, grantRows;  // the size the terminal then takes, 0 for none
    int sysopCols, sysopRows;  // the size the sysop then gives it, 0 for none
    const char* putBack;    // sent at the end, nullptr for nothing
  } cases[] = {
      {"a terminal that does as asked", 80, 24, "\x1b[8;25;80t", 80, 25, 0, 0, "\x1b[8;24;80t"},
      {"a wide one, kept wide", 132, 24, "\x1b[8;25;132t", 132, 25, 0, 0, "\x1b[8;24;132t"},
      {"a terminal that ignores it", 80, 24, "\x1b[8;25;80t", 0, 0, 0, 0, nullptr},
      {"resized by the sysop since", 80, 24, "\x1b[8;25;80t", 80, 25, 100, 30, nullptr},
      {"big enough from the start", 80, 25, nullptr, 0, 0, 0, 0, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.how);
    Child c;
    Spawn(c, k.cols, k.rows, ShowHelloAndReadAKey);
    if (k.request) {
      ASSERT_TRUE(c.ReadUntil(k.request));
    }
    if (k.grantCols) c.Resize(k.grantCols, k.grantRows);
    if (k.grantCols || !k.request) {
      ASSERT_TRUE(c.ReadUntil("HELLO"));
    }
    if (k.sysopCols) {
      c.Resize(k.sysopCols, k.sysopRows);
      ASSERT_TRUE(c.ReadUntil("HELLO"));
    }
    kill(c.pid, SIGTERM);
    ASSERT_TRUE(c.ReadUntil(kLeaveScreen));
    const std::size_t end = c.mark;
    const int status = c.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 143);
    EXPECT_EQ(c.output.substr(end), k.putBack ? k.putBack : "");
    // Asked once only.
    const std::size_t first = c.output.find("\x1b[8;");
    EXPECT_EQ(first == std::string::npos, !k.request);
    if (first != std::string::npos) {
      EXPECT_EQ(c.output.find("\x1b[8;", first + 1) == std::string::npos, !k.putBack);
    }
  }
}

// konsole grows the tty but not its window on a resize request, hiding the top row: it is
// not asked, and the plain notice stays until the sysop enlarges the window.
TEST(RealTerminalTest, KonsoleIsNotAskedToGrow) {
  Child c;
  Spawn(c, 80, 24, [] {
    setenv("KONSOLE_VERSION", "230804", 1);
    return ShowHelloAndReadAKey();
  });
  ASSERT_TRUE(c.ReadUntil("this one is 80x24. Please enlarge"));
  c.Resize(80, 25);
  ASSERT_TRUE(c.ReadUntil("HELLO"));
  c.Send("q");
  const int status = c.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kGotQ);
  EXPECT_EQ(c.output.find("\x1b[8;"), std::string::npos);
}

TEST(RealTerminalTest, GameDirectoryInTheTitleWhereTheTerminalGivesItBack) {
  // xterm itself, and a terminal that only calls itself xterm (pterm, qterminal: no stack).
  const struct {
    const char* term;
    const char* sign;  // set in the terminal's session, nullptr for none
    bool titled;
  } cases[] = {{"xterm", "XTERM_VERSION", true}, {"xterm", nullptr, false}, {"linux", nullptr, false},
               {"ansi", "XTERM_VERSION", false}};
  for (const auto& k : cases) {
    const char* term = k.term;
    SCOPED_TRACE(std::string(term) + " " + (k.sign ? k.sign : "-"));
    Child c;
    Spawn(
        c, 80, 25,
        [&k] {
          if (k.sign) setenv(k.sign, "390", 1);
          std::string error;
          auto t = RealTerminal::Open(error, "/srv/bbs/q\x1b]2;owned\a");
          if (!t) return kOpenFailed;
          t->Present(HelloFrame());
          t->Restore();
          return kGotOther;
        },
        nullptr, term);
    const int status = c.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kGotOther);
    const bool titled = k.titled;
    // Pushed and set before the first screen, popped when the terminal is given back; the
    // path's control bytes never go out as they are.
    const std::size_t set = c.output.find("\x1b[22;0t\x1b]2;/srv/bbs/q?]2;owned?\a");
    const std::size_t hello = c.output.find("HELLO"), popped = c.output.find("\x1b[23;0t");
    EXPECT_EQ(set != std::string::npos, titled);
    EXPECT_EQ(popped != std::string::npos, titled);
    if (titled) {
      EXPECT_LT(set, hello);
      EXPECT_GT(popped, hello);
    }
    // No other title, nor any part of one, went out.
    EXPECT_EQ(c.output.find("\x1b]"), titled ? set + 7 : std::string::npos);
  }
}

TEST(RealTerminalTest, EraseOnlyWhereItIsCheckedAndTheTerminfoEntryAgrees) {
  // xterm-kitty has no entry on a system without ncurses-term, and one without bce with it.
  for (const char* term : {"xterm-kitty", "qn-no-such-terminal", "xterm"}) {
    SCOPED_TRACE(term);
    Child c;
    Spawn(c, 80, 25, ShowHelloAndReadAKey, nullptr, term);
    ASSERT_TRUE(c.ReadUntil("HELLO"));
    c.Send("q");
    const int status = c.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    std::string erases;
    for (const char* erase : {"X", "K", "J"}) {
      for (std::size_t at = c.output.find("\x1b["); at != std::string::npos; at = c.output.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < c.output.size() && std::isdigit(static_cast<unsigned char>(c.output[end]))) ++end;
        // ED 2 clears the screen in the default colours, which every terminal does.
        if (c.output.compare(end, 1, erase) == 0 && c.output.compare(at, end - at + 1, "\x1b[2J") != 0) {
          erases += c.output.substr(at, end - at + 1);
        }
      }
    }
    EXPECT_EQ(erases.empty(), std::string_view(term) != "xterm") << testing::PrintToString(erases);
  }
}

// The child's body for typing: reads one line of line input; kGotLine when it is `want`.
std::function<int()> TypeALine(std::string want) {
  return [want] {
    std::string error;
    auto term = RealTerminal::Open(error);
    if (!term) return kOpenFailed;
    Machine m(*term);
    std::string line;
    try {
      line = LineInput(m.console);
    } catch (const ProgramHalt& halt) {
      return halt.code;
    }
    term->Restore();
    return line == want ? kGotLine : kGotOther;
  };
}

TEST(RealTerminalTest, BbsTerminalsDelDeletesNothingToTheLeftAndBackspaceStillErases) {
  // SyncTERM's Del and Backspace keys; xterm's 0x7F is its Backspace.
  for (auto [term, want] : {std::pair{"syncterm", "abd"}, {"xterm", "ad"}}) {
    SCOPED_TRACE(term);
    Child c;
    Spawn(c, 80, 25, TypeALine(want), nullptr, term);
    ASSERT_TRUE(c.ReadUntil("\x1b[2J"));
    c.Send("ab\x7f" "c\x08" "d\r");
    const int status = c.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kGotLine);
    // SyncTERM's modes, Backspace sending BS among them, saved and set first thing and
    // restored from the save at the end.
    if (std::string_view(term) == "syncterm") {
      EXPECT_EQ(c.output.find("\x1b[?33;35;67s\x1b[?33;35;67h"), 0u);
      EXPECT_NE(c.output.find("\x1b[?33;35;67u"), std::string::npos);
    }
  }
}

TEST(RealTerminalTest, Cp437TerminalTypesCp437BytesIntoLineInput) {
  Child c;
  Spawn(c, 80, 25, TypeALine("\x82\x8E\x9B" "x"), "cp437");
  ASSERT_TRUE(c.ReadUntil("\x1b[2J"));
  c.Send("\x82\x8E\x9B" "x\r");  // é Ä ¢ as a BBS terminal sends them
  // Echoed as the same bytes, never as UTF-8.
  for (const char* echo : {"\x82", "\x8E", "\x9B", "x"}) ASSERT_TRUE(c.ReadUntil(echo)) << int(echo[0] & 0xFF);
  const int status = c.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kGotLine);
  EXPECT_EQ(c.output.find("\xC3\xA9"), std::string::npos);
}

TEST(RealTerminalTest, CrashRestoresTheTerminalThenTakesTheDefaultAction) {
  Child c;
  Spawn(c, 80, 25, [] {
    std::string error;
    auto term = RealTerminal::Open(error);
    if (!term) return kOpenFailed;
    term->Present(HelloFrame());
    std::abort();
  });
  ASSERT_TRUE(c.ReadUntil("HELLO"));
  ASSERT_TRUE(c.ReadUntil(kLeaveScreen));
  const int status = c.Wait();
  EXPECT_TRUE(c.Modes().c_lflag & ICANON);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
}

TEST(RealTerminalTest, NoTerminalAtAllGivesOneLineMessage) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();  // no controlling terminal, so /dev/tty cannot be opened
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    std::string error;
    auto term = RealTerminal::Open(error);
    const bool ok = !term && !error.empty() && error.find('\n') == std::string::npos &&
                    error.find("/dev/tty") != std::string::npos;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace qn

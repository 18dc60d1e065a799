#include "tmux_session.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "preloaded.h"
#include "spawn_program.h"

namespace qn::e2e {

namespace {

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Starts tmux with these arguments, no shell between. Its standard input and output are
// `io`, or /dev/null when that is -1; what it says on standard error is not wanted.
pid_t SpawnTmux(std::vector<std::string> args, int io = -1) {
  args.insert(args.begin(), TMUX_BIN);
  test::SpawnFiles files;
  if (io >= 0)
    files.Dup(io, 0).Dup(io, 1);
  else
    files.Open(0, "/dev/null", O_RDWR).Dup(0, 1);
  files.Open(2, "/dev/null", O_WRONLY);
  return test::Spawn(args, {}, files);
}

void RunTmux(const std::vector<std::string>& args) {
  const pid_t pid = SpawnTmux(args);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// BIOS-independent ANSI index from an SGR colour parameter.
void ApplySgr(const std::string& params, int& fg, int& bg) {
  std::vector<int> codes;
  std::size_t i = 0;
  while (i <= params.size()) {
    std::size_t j = params.find(';', i);
    if (j == std::string::npos) j = params.size();
    codes.push_back(j > i ? std::atoi(params.substr(i, j - i).c_str()) : 0);
    i = j + 1;
  }
  for (std::size_t k = 0; k < codes.size(); ++k) {
    const int c = codes[k];
    if (c == 0) fg = bg = -1;
    else if (c >= 30 && c <= 37) fg = c - 30;
    else if (c >= 90 && c <= 97) fg = c - 90 + 8;
    else if (c == 39) fg = -1;
    else if (c >= 40 && c <= 47) bg = c - 40;
    else if (c >= 100 && c <= 107) bg = c - 100 + 8;
    else if (c == 49) bg = -1;
    else if ((c == 38 || c == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
      (c == 38 ? fg : bg) = codes[k + 2];
      k += 2;
    }
  }
}

}  // namespace

std::vector<PaneRow> ParseCapture(const std::string& captured) {
  std::vector<PaneRow> rows(1);
  int fg = -1, bg = -1;
  for (std::size_t i = 0; i < captured.size();) {
    const auto c = static_cast<unsigned char>(captured[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < captured.size() && captured[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < captured.size() && !(captured[j] >= 0x40 && captured[j] <= 0x7E)) ++j;
      if (j < captured.size() && captured[j] == 'm') ApplySgr(captured.substr(i + 2, j - i - 2), fg, bg);
      i = j + 1;
    } else {
      std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      rows.back().push_back(PaneCell{captured.substr(i, len), fg, bg});
      i += len;
    }
  }
  return rows;
}

std::string AtFixedTime(const std::string& when) {
  return "env TZ=UTC FAKETIME=" + Quote(when) + " FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD=" + Quote(FAKETIME_LIB) +
         " ASAN_OPTIONS=" + test::kPreloadedAsanOptions + " ";
}

TmuxSession::TmuxSession(const std::string& command, int cols, int rows,
                         const std::function<void(const std::string& dir)>& prepare) {
  if (prepare) prepare(dir_);
  socket_ = dir_ + "/tmux.sock";
  // tmux is a UTF-8 terminal: the program is told so whatever the tests' own environment says.
  const std::string env = "env -u LC_ALL -u LC_CTYPE -u QNUTILS_CHARSET TERM=xterm LANG=C.UTF-8 ESCDELAY=25";
  RunTmux({"-S", socket_, "-f", "/dev/null", "new-session", "-d", "-x", std::to_string(cols), "-y",
           std::to_string(rows), "-c", dir_, "exec " + env + " /bin/sh -c " + Quote(command), ";",
           "set-option", "-g", "window-size", "manual", ";", "set-option", "-g", "remain-on-exit", "on"});
  // The control client neither sizes the window nor is sent the pane's output.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) throw std::runtime_error("socketpair failed");
  client_ = SpawnTmux({"-S", socket_, "-C", "attach-session", "-f", "no-output,ignore-size"}, ends[1]);
  close(ends[1]);
  control_ = ends[0];
  // What the client says on attaching comes before this answer.
  const std::string ready = "display-message -p qn-ready\n";
  std::string line;
  if (send(control_, ready.data(), ready.size(), MSG_NOSIGNAL) < 0) throw std::runtime_error("tmux client gone");
  while (line != "qn-ready")
    if (!ReadLine(line)) throw std::runtime_error("tmux client ended on attaching");
  while (line.rfind("%end ", 0) != 0)
    if (!ReadLine(line)) throw std::runtime_error("tmux client ended on attaching");
}

// The control client is ended by a signal: tmux lets a control client leave only once all
// it queued for it is written, so one asked to leave (kill-server, the end of its input)
// can keep itself and the server waiting for good. Killed, it is lost to the server like a
// dropped connection; then a client of its own ends the server.
TmuxSession::~TmuxSession() {
  int status = 0;
  if (client_ > 0 && kill(client_, SIGKILL) == 0) {
    while (waitpid(client_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (control_ >= 0) close(control_);
  RunTmux({"-S", socket_, "kill-server"});
}

bool TmuxSession::ReadLine(std::string& line) {
  for (;;) {
    const std::size_t end = unread_.find('\n');
    if (end != std::string::npos) {
      line = unread_.substr(0, end);
      unread_.erase(0, end + 1);
      return true;
    }
    // Ten seconds without a word: a tmux that hangs fails the test instead of holding it.
    pollfd ready{control_, POLLIN, 0};
    if (control_ < 0 || poll(&ready, 1, 10000) <= 0) return false;
    char buffer[4096];
    const ssize_t got = recv(control_, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    unread_.append(buffer, static_cast<std::size_t>(got));
  }
}

// The answer to a command is the block of lines from "%begin TIME NUMBER FLAGS" to "%end"
// (or "%error") with the same three; flags 1 mark a command of this client. Lines outside a
// block are notifications. The block holds what a tmux process would have printed.
std::string TmuxSession::Tmux(const std::string& command) {
  const std::string sent = command + "\n";
  if (control_ < 0 || send(control_, sent.data(), sent.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(sent.size()))
    return "";
  for (std::string line; ReadLine(line);) {
    if (line.rfind("%begin ", 0) != 0) continue;
    const std::string block = line.substr(7), end = "%end " + block, error = "%error " + block;
    std::string out;
    while (ReadLine(line) && line != end && line != error) out += line + "\n";
    if (line != end && line != error) break;
    if (block.size() > 2 && block.compare(block.size() - 2, 2, " 1") == 0) return line == end ? out : "";
  }
  // The client has gone: the server ended, or the session with its last pane.
  close(control_);
  control_ = -1;
  return "";
}

std::string TmuxSession::Text() { return Tmux("capture-pane -p"); }
std::string TmuxSession::JoinedText() { return Tmux("capture-pane -p -J"); }
std::vector<PaneRow> TmuxSession::Cells() { return ParseCapture(Tmux("capture-pane -p -e -N")); }
std::string TmuxSession::Format(const std::string& fmt) { return Tmux("display-message -p " + Quote(fmt)); }
void TmuxSession::SendKeys(const std::string& keys) { Tmux("send-keys " + keys); }
void TmuxSession::HangUp() { Tmux("kill-pane"); }
void TmuxSession::Resize(int cols, int rows) {
  Tmux("resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

::testing::AssertionResult TmuxSession::WaitFor(std::string_view what, const std::function<bool()>& done,
                                                std::chrono::milliseconds timeout) {
  const std::string waited = what.empty() ? "what the expression above says" : std::string(what);
  if (::testing::Test::HasFatalFailure())
    return ::testing::AssertionFailure() << "not waited for " << waited << ": the test had already failed";
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (done()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "waited " << timeout.count() / 1000.0 << " s for " << waited
                                       << "; the screen then:\n"
                                       << Text();
}

::testing::AssertionResult TmuxSession::WaitForText(const std::string& needle, std::chrono::milliseconds timeout) {
  return WaitFor("the text \"" + needle + "\"", [&] { return Text().find(needle) != std::string::npos; }, timeout);
}

}  // namespace qn::e2e

#include "tmux_session.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "preloaded.h"

namespace qn::e2e {

namespace {

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) throw std::runtime_error("cannot run " + command);
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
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
  char tmpl[] = "/tmp/qn-e2e-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl;
  if (prepare) prepare(dir_);
  socket_ = dir_ + "/tmux.sock";
  // tmux is a UTF-8 terminal: the program is told so whatever the tests' own environment says.
  const std::string env = "env -u LC_ALL -u LC_CTYPE -u QNUTILS_CHARSET TERM=xterm LANG=C.UTF-8 ESCDELAY=25";
  Tmux("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -c " +
       Quote(dir_) + " " + Quote("exec " + env + " /bin/sh -c " + Quote(command)));
  Tmux("set-option -g window-size manual");
  Tmux("set-option -g remain-on-exit on");
}

TmuxSession::~TmuxSession() {
  Tmux("kill-server");
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string TmuxSession::Tmux(const std::string& args) {
  return Run(std::string(TMUX_BIN) + " -S " + Quote(socket_) + " " + args + " 2>/dev/null");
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

bool TmuxSession::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

bool TmuxSession::WaitForText(const std::string& needle, std::chrono::milliseconds timeout) {
  return WaitFor([&] { return Text().find(needle) != std::string::npos; }, timeout);
}

}  // namespace qn::e2e

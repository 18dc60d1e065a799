// A private tmux server running one program in an 80-column pseudo-terminal, for end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "temp_dir.h"

namespace qn::e2e {

// One cell of the pane as tmux shows it: the glyph and its ANSI colour indices (0..15, -1 = default).
struct PaneCell {
  std::string glyph = " ";
  int fg = -1;
  int bg = -1;
};
using PaneRow = std::vector<PaneCell>;

// Parses `capture-pane -p -e` output: text with SGR sequences, one line per row.
std::vector<PaneRow> ParseCapture(const std::string& captured);

// A prefix for a shell command that runs it with the clock stopped at `when` (local time
// "YYYY-MM-DD hh:mm:ss", in UTC), through libfaketime. Timeouts keep the real clock.
std::string AtFixedTime(const std::string& when);

// The pane is read and driven through one tmux client in control mode, kept open for the
// session: a poll is then a line to the server and its answer, where a tmux process a poll
// (and a fork of the test program to start it) would cost more than the program under test.
class TmuxSession {
 public:
  // Starts `command` (run by /bin/sh) in a detached session of the given size, in a fresh
  // directory that `prepare` (when given) fills first, e.g. with a game's data files.
  TmuxSession(const std::string& command, int cols, int rows,
              const std::function<void(const std::string& dir)>& prepare = {});
  ~TmuxSession();

  std::string Text();                 // plain text of the pane
  std::string JoinedText();           // the same with lines the terminal wrapped joined again
  std::vector<PaneRow> Cells();       // text with colours
  std::string Format(const std::string& fmt);  // tmux display-message -p
  void SendKeys(const std::string& keys);      // tmux key names, e.g. "Down"
  void Resize(int cols, int rows);
  // Closes the pane's terminal under the program, as a dropped connection does: its
  // processes get SIGHUP and the terminal reads nothing more.
  void HangUp();

  // Polls the pane until `done` holds or the timeout passes; whether it held. A wait that
  // ran out says what it waited for (`what`; without it, the assertion's expression names
  // it), how long, and the screen it saw last. Once the test has failed fatally it fails at
  // once: a helper's failed wait must not leave each later step to wait out its timeout.
  ::testing::AssertionResult WaitFor(std::string_view what, const std::function<bool()>& done,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
  ::testing::AssertionResult WaitFor(const std::function<bool()>& done,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return WaitFor("", done, timeout);
  }
  ::testing::AssertionResult WaitForText(const std::string& needle,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

  const std::string& dir() const { return dir_; }

 private:
  // One tmux command line through the control client: what it printed; nothing when it
  // failed or the server has gone (the session ended with its last pane).
  std::string Tmux(const std::string& command);
  bool ReadLine(std::string& line);

  std::string socket_;
  testing_support::TempDir folder_{"qn-e2e", "/tmp"};  // the session's folder and tmux's socket
  std::string dir_ = folder_.path().string();
  int control_ = -1;    // the test's end of the control client's standard input and output
  pid_t client_ = -1;
  std::string unread_;  // what the client sent past the last whole line
};

}  // namespace qn::e2e

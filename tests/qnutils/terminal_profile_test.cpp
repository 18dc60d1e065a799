#include <gtest/gtest.h>

#include <string>

#include "terminal/terminal_profile.h"

namespace qn {
namespace {

TEST(TerminalProfileTest, WhatEachTerminalTakes) {
  const struct {
    const char* term;
    Charset charset;
    bool insideMultiplexer;
    bool title, resize, delIsDelete, brightBackgroundMode;
  } cases[] = {
      {"xterm-256color", Charset::Utf8, false, true, true, false, false},
      {"xterm-kitty", Charset::Utf8, false, true, true, false, false},
      {"xterm", Charset::Ascii, false, true, true, false, false},
      // Through tmux or GNU screen the title would stay with the pane: none.
      {"xterm", Charset::Utf8, true, false, true, false, false},
      {"tmux-256color", Charset::Utf8, true, false, true, false, false},
      {"vte-256color", Charset::Utf8, false, false, true, false, false},
      // The Linux console has neither a title nor a size to ask for.
      {"linux", Charset::Utf8, false, false, false, false, false},
      // BBS terminals: Backspace is 0x08, so 0x7F is Del; nothing they would print.
      {"syncterm", Charset::Cp437, false, false, false, true, true},
      {"ansi", Charset::Cp437, false, false, false, true, false},
      {"syncterm", Charset::Utf8, false, false, false, true, true},
      // A terminal that shows CP437 bytes but keeps xterm's keys.
      {"xterm", Charset::Cp437, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + std::to_string(static_cast<int>(c.charset)));
    const TerminalProfile p = ProfileFor(c.term, c.charset, c.insideMultiplexer);
    EXPECT_EQ(p.title, c.title);
    EXPECT_EQ(p.resizeRequests, c.resize);
    EXPECT_EQ(p.delIsDelete, c.delIsDelete);
    EXPECT_EQ(p.brightBackgroundMode, c.brightBackgroundMode);
  }
}

TEST(TerminalProfileTest, TitleAndBrightBackgroundsAreSetAndPutBack) {
  const TerminalProfile xterm = ProfileFor("xterm", Charset::Utf8);
  EXPECT_EQ(EnterScreen(xterm, "/srv/bbs/doors/quenlor"),
            "\x1b[?1049h\x1b[?7l\x1b[22;0t\x1b]2;/srv/bbs/doors/quenlor\a");
  EXPECT_EQ(LeaveScreen(xterm, true), "\x1b[23;0t" + std::string(kLeaveScreen));
  // Without a title nothing is pushed, so nothing is popped.
  EXPECT_EQ(EnterScreen(xterm), kEnterScreen);
  EXPECT_EQ(LeaveScreen(xterm, false), kLeaveScreen);
  // Terminals without the title stack get no title at all.
  for (const char* term : {"linux", "vt220", "syncterm"}) {
    const TerminalProfile p = ProfileFor(term, Charset::Utf8);
    EXPECT_EQ(EnterScreen(p, "/srv/bbs").find("\x1b]"), std::string::npos) << term;
    EXPECT_EQ(LeaveScreen(p, true).find("\x1b[23"), std::string::npos) << term;
  }
  // SyncTERM: blink is a bright background while the program runs.
  const TerminalProfile sync = ProfileFor("syncterm", Charset::Cp437);
  EXPECT_EQ(EnterScreen(sync, "/srv/bbs"), "\x1b[?33h");
  EXPECT_EQ(LeaveScreen(sync, true), "\x1b[?33l" + std::string(kLeaveBbsScreen));
  EXPECT_EQ(ResizeRequest(80, 25), "\x1b[8;25;80t");
}

TEST(TerminalProfileTest, TitleTextNeverCarriesAControlByte) {
  const struct {
    const char* path;
    Charset charset;
    const char* shown;
  } cases[] = {
      {"/srv/bbs/quenlor 6", Charset::Utf8, "/srv/bbs/quenlor 6"},
      // A path that would end the title and start a sequence of its own.
      {"/tmp/a\aevil\x1b]2;x\x1b\\", Charset::Utf8, "/tmp/a?evil?]2;x?\\"},
      {"/tmp/\r\n\x7f\t", Charset::Utf8, "/tmp/????"},
      // UTF-8 passes where it is whole; C1 controls (U+0080..U+009F), broken and overlong
      // forms, surrogates do not.
      {"/home/jürgen/☺", Charset::Utf8, "/home/jürgen/☺"},
      {"/x\xc2\x9b" "1m", Charset::Utf8, "/x??1m"},
      {"/x\x9b" "1m\xc3", Charset::Utf8, "/x?1m?"},
      {"/x\xc0\xaf\xed\xa0\x80", Charset::Utf8, "/x?????"},
      // The ASCII character set sends nothing above 0x7E.
      {"/home/jürgen", Charset::Ascii, "/home/j??rgen"},
  };
  for (const auto& c : cases) EXPECT_EQ(TitleText(c.path, c.charset), c.shown) << testing::PrintToString(std::string(c.path));
}

}  // namespace
}  // namespace qn

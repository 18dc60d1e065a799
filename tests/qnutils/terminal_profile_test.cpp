#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "terminal/terminal_profile.h"

namespace qn {
namespace {

TEST(TerminalProfileTest, WhatEachTerminalTakes) {
  const TerminalSigns none, tmux{.tmux = true}, screen{.screen = true}, stack{.titleStack = true},
      konsole{.titleStack = true, .konsole = true}, stackInTmux{.tmux = true, .titleStack = true};
  const struct {
    const char* term;
    Charset charset;
    TerminalSigns signs;
    bool title, resize, delIsDelete, synctermModes;
    SizeAdvice advice;
  } cases[] = {
      // A title only where the terminal is known to give it back.
      {"xterm-256color", Charset::Utf8, stack, true, true, false, false, SizeAdvice::Enlarge},
      {"xterm-kitty", Charset::Utf8, stack, true, true, false, false, SizeAdvice::Enlarge},
      {"xterm", Charset::Ascii, stack, true, true, false, false, SizeAdvice::Enlarge},
      // pterm and qterminal call themselves xterm but have no title stack; nor is one
      // known at the far end of an SSH login.
      {"xterm", Charset::Utf8, none, false, true, false, false, SizeAdvice::Enlarge},
      // konsole keeps its title stack, but a resize request hides its top row.
      {"xterm-256color", Charset::Utf8, konsole, true, false, false, false, SizeAdvice::Enlarge},
      // Through tmux or GNU screen the title would stay with the pane: none. A tmux pane
      // cannot grow: its status line is the way out.
      {"xterm", Charset::Utf8, stackInTmux, false, true, false, false, SizeAdvice::Tmux},
      {"tmux-256color", Charset::Utf8, tmux, false, true, false, false, SizeAdvice::Tmux},
      {"screen", Charset::Utf8, screen, false, true, false, false, SizeAdvice::Enlarge},
      {"vte-256color", Charset::Utf8, stack, false, true, false, false, SizeAdvice::Enlarge},
      // The Linux console has neither a title nor a size to ask for: its font or mode.
      {"linux", Charset::Utf8, none, false, false, false, false, SizeAdvice::LinuxConsole},
      // BBS terminals: Backspace is 0x08, so 0x7F is Del; nothing they would print.
      {"syncterm", Charset::Cp437, none, false, false, true, true, SizeAdvice::SyncTerm},
      {"ansi", Charset::Cp437, none, false, false, true, false, SizeAdvice::Enlarge},
      {"syncterm", Charset::Utf8, stack, false, false, true, true, SizeAdvice::SyncTerm},
      // A terminal that shows CP437 bytes but keeps xterm's keys.
      {"xterm", Charset::Cp437, stack, false, false, false, false, SizeAdvice::Enlarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + std::to_string(static_cast<int>(c.charset)));
    const TerminalProfile p = ProfileFor(c.term, c.charset, c.signs);
    EXPECT_EQ(p.title, c.title);
    EXPECT_EQ(p.resizeRequests, c.resize);
    EXPECT_EQ(p.delIsDelete, c.delIsDelete);
    EXPECT_EQ(p.synctermModes, c.synctermModes);
    EXPECT_EQ(p.sizeAdvice, c.advice);
  }
}

TEST(TerminalProfileTest, SignsComeFromTheVariablesTerminalsSet) {
  const struct {
    std::vector<std::string> set;
    bool tmux, screen, titleStack, konsole;
  } cases[] = {
      {{}, false, false, false, false},
      {{"TMUX"}, true, false, false, false},
      {{"STY"}, false, true, false, false},
      {{"XTERM_VERSION"}, false, false, true, false},
      {{"VTE_VERSION"}, false, false, true, false},
      {{"KITTY_WINDOW_ID"}, false, false, true, false},
      {{"MLTERM"}, false, false, true, false},
      {{"KONSOLE_VERSION"}, false, false, true, true},
      {{"TMUX", "VTE_VERSION"}, true, false, true, false},
  };
  for (const auto& c : cases) {
    const TerminalSigns s = SignsFrom([&](const char* name) { return std::ranges::count(c.set, name) > 0; });
    SCOPED_TRACE(testing::PrintToString(c.set));
    EXPECT_EQ(s.tmux, c.tmux);
    EXPECT_EQ(s.screen, c.screen);
    EXPECT_EQ(s.titleStack, c.titleStack);
    EXPECT_EQ(s.konsole, c.konsole);
  }
}

TEST(TerminalProfileTest, TitleIsSetAndPutBack) {
  const TerminalProfile xterm = ProfileFor("xterm", Charset::Utf8, {.titleStack = true});
  EXPECT_EQ(EnterScreen(xterm, "/srv/bbs/doors/quenlor"),
            "\x1b[?1049h\x1b[?7l\x1b[22;0t\x1b]2;/srv/bbs/doors/quenlor\a");
  EXPECT_EQ(LeaveScreen(xterm, true), "\x1b[23;0t" + std::string(kLeaveScreen));
  // Without a title nothing is pushed, so nothing is popped.
  EXPECT_EQ(EnterScreen(xterm), kEnterScreen);
  EXPECT_EQ(LeaveScreen(xterm, false), kLeaveScreen);
  // Terminals without the title stack get no title at all.
  for (const char* term : {"linux", "vt220", "syncterm", "xterm"}) {
    const TerminalProfile p = ProfileFor(term, Charset::Utf8);
    EXPECT_EQ(EnterScreen(p, "/srv/bbs").find("\x1b]"), std::string::npos) << term;
    EXPECT_EQ(LeaveScreen(p, true).find("\x1b[23"), std::string::npos) << term;
  }
  EXPECT_EQ(ResizeRequest(80, 25), "\x1b[8;25;80t");
}

// Under TERM=syncterm* every private mode set is saved first and restored from the save at
// the end, never switched off; no other terminal gets a mode of SyncTERM's.
TEST(TerminalProfileTest, SynctermModesAreSavedBeforeAndRestoredAfter) {
  for (const char* term : {"syncterm", "syncterm-256color"}) {
    for (Charset charset : {Charset::Cp437, Charset::Utf8}) {
      SCOPED_TRACE(std::string(term) + " " + std::to_string(static_cast<int>(charset)));
      const TerminalProfile p = ProfileFor(term, charset);
      const std::string enter = EnterScreen(p, "/srv/bbs"), leave = LeaveScreen(p, true);
      EXPECT_EQ(enter, std::string(charset == Charset::Cp437 ? "" : kEnterScreen) + "\x1b[?33;35;67s\x1b[?33;35;67h");
      const std::string after = charset == Charset::Cp437 ? std::string(kLeaveBbsScreen) : std::string(kLeaveScreen);
      EXPECT_EQ(leave, "\x1b[?33;35;67u" + after);
      // Never switched off blindly.
      for (const char* off : {"?33l", "?35l", "?67l", "67l"}) EXPECT_EQ((enter + leave).find(off), std::string::npos);
    }
  }
  // Other terminals' modes stay as they were.
  for (const char* term : {"ansi", "xterm", "linux", "vt220"}) {
    for (Charset charset : {Charset::Cp437, Charset::Utf8, Charset::Ascii}) {
      const TerminalProfile p = ProfileFor(term, charset, {.titleStack = true});
      const std::string run = EnterScreen(p, "/srv") + LeaveScreen(p, true);
      for (const char* mode : {"?33", "?35", "?67"}) EXPECT_EQ(run.find(mode), std::string::npos) << term;
    }
  }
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

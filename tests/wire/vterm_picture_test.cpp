// Random pairs of frames through the writer, decoded by libvterm: every cell shows the
// character and colours of the frame, in every character set and with every set of means,
// also where terminals decode the line-drawing set or erase their own way.
#include <gtest/gtest.h>

#include <string>

#include "frames.h"
#include "terminal/key_decoder.h"
#include "vterm_picture.h"

namespace qn {
namespace {

using picture::FrameMaker;
using picture::kKinds;
using picture::PictureCheck;
using picture::Quirks;
using picture::VtermScreen;

TEST(WirePicture, RandomFramePairsShowTheSameInEveryCharacterSetAndWithEveryMeans) {
  for (const picture::Kind& k : kKinds) {
    for (uint32_t run = 0; run < 150; ++run) {
      SCOPED_TRACE(std::string(k.term) + ", charset " +
                   std::to_string(static_cast<int>(k.charset)) + ", run " + std::to_string(run));
      FrameMaker make(run);
      PictureCheck check(k);
      Frame frame = make.Screen();
      // A first frame, then changes to it and now and then a wholly new one.
      for (int step = 0; step < 4; ++step) {
        ASSERT_EQ(check.Show(frame), "") << "step " << step;
        if (make.Next(4) == 0) {
          frame = make.Screen();
        } else {
          make.Change(frame, 1 + make.Next(3));
        }
      }
    }
  }
}

TEST(WirePicture, TheModelsOfOtherTerminalsShowWhatTheyWouldGetWrong) {
  // The extended line-drawing set: a blank and a capital inside it are drawn as glyphs.
  VtermScreen extended(Charset::Ascii, Quirks{.extendedLineSet = true});
  extended.Feed("\x1b(0q A-\x1b(B A");
  std::u32string row;
  for (int col = 1; col <= 8; ++col) row += extended.At(col, 1, Palette::Ansi16).ch;
  EXPECT_EQ(row, U"─□↑↑ A  ");
  // SyncTERM: ECH stops short of column 80.
  VtermScreen sync(Charset::Cp437, Quirks{.syncterm = true});
  sync.Feed("\x1b[1;77Hwxyz\x1b[1;77H\x1b[4X\x1b[1;80H\x1b[X");
  EXPECT_EQ(sync.At(79, 1, Palette::LinuxConsole).ch, U' ');
  EXPECT_EQ(sync.At(80, 1, Palette::LinuxConsole).ch, U'z');
  EXPECT_EQ(sync.faults, "");
  sync.Feed("\x1b[P");
  EXPECT_NE(sync.faults, "");
}

// SyncTERM in the CP437 set: a bright background shows bright and steady, as blink shows
// only under modes 33 and 35 together; the modes the host had come back at the end, and
// Backspace and Del are read right whichever way the host left Backspace (mode 67).
TEST(WirePicture, SynctermShowsBrightBackgroundsSteadyAndGetsItsModesBack) {
  Frame frame = Filled(' ', 0x1F);
  frame.cursorVisible = false;
  for (int col = 1; col <= 12; ++col) {
    frame.cells[CellOffset(col, 3)] = static_cast<uint8_t>("BRIGHT \xDB\xB1 ok"[col - 1]);
    frame.cells[CellOffset(col, 3) + 1] = static_cast<uint8_t>(0x80 | (col << 4) | 0x0E);  // bit 7: bright
  }
  const picture::Kind sync{"syncterm", Charset::Cp437};
  PictureCheck check(sync);
  EXPECT_EQ(check.Show(frame), "");
  const TerminalProfile profile = ProfileFor(sync.term, sync.charset);
  AnsiWriter w(profile);
  const std::string drawn = w.Render(frame);
  // The model can tell: with mode 33 alone the same cells blink, without it they are dark.
  for (const char* modes : {"\x1b[?33h", ""}) {
    VtermScreen screen(Charset::Cp437, Quirks{.syncterm = true});
    screen.Feed(std::string(modes) + drawn);
    EXPECT_NE(picture::Differences(frame, screen, w, profile.lines), "") << testing::PrintToString(modes);
  }

  for (bool bright : {false, true}) {
    for (bool steady : {false, true}) {
      for (bool backspaceBs : {false, true}) {
        SCOPED_TRACE(std::to_string(bright) + std::to_string(steady) + std::to_string(backspaceBs));
        VtermScreen screen(Charset::Cp437, Quirks{.syncterm = true});
        // What a BBS left behind before QNUTILS started.
        screen.Feed(std::string(bright ? "\x1b[?33h" : "\x1b[?33l") + (steady ? "\x1b[?35h" : "\x1b[?35l") +
                    (backspaceBs ? "\x1b[?67h" : "\x1b[?67l"));
        AnsiWriter run(profile);
        screen.Feed(EnterScreen(profile) + run.Render(frame));
        EXPECT_EQ(picture::Differences(frame, screen, run, profile.lines), "");
        KeyDecoder keys(KeyDecoder::kDefaultEscDelayMs, profile.charset, profile.delIsDelete);
        keys.Feed(screen.BackspaceKey() + "\x7f");  // Backspace, then Del
        EXPECT_EQ(keys.Next(), keys::Backspace);
        EXPECT_EQ(keys.Next(), keys::Del);
        screen.Feed(LeaveScreen(profile));
        EXPECT_EQ(screen.Mode(33), bright);
        EXPECT_EQ(screen.Mode(35), steady);
        EXPECT_EQ(screen.Mode(67), backspaceBs);
      }
    }
  }
}

TEST(WirePicture, EraseGoesOnlyToTerminalsKnownToEraseInColour) {
  const struct {
    const char* term;
    bool insideMultiplexer;
    TerminfoBce bce;  // what this system's terminfo entry says, if it has one
    bool erase;
  } cases[] = {
      // Checked terminals, whether or not this system has their entry.
      {"xterm", false, true, true},
      {"xterm-256color", false, std::nullopt, true},
      {"linux", false, true, true},
      {"vte-256color", false, std::nullopt, true},
      {"konsole", false, true, true},
      {"putty", false, std::nullopt, true},
      {"syncterm", false, std::nullopt, true},
      // An entry without bce overrules the list.
      {"xterm", false, false, false},
      {"putty-256color", false, false, false},
      // Terminals that take xterm's name without being it, and unknown ones.
      {"xterm-kitty", false, std::nullopt, false},
      {"xterm-kitty", false, false, false},
      {"xterm-ghostty", false, std::nullopt, false},
      {"rxvt-unicode", false, true, false},
      {"ansi", false, false, false},
      {"vt100", false, std::nullopt, false},
      {"", false, std::nullopt, false},
      {"linuxish", false, std::nullopt, false},
      // Inside tmux or GNU screen, whatever TERM says.
      {"xterm", true, true, false},
      {"tmux-256color", false, std::nullopt, false},
      {"screen", false, false, false},
  };
  // A red screen that turns blue: nothing but blank runs change.
  const Frame red = Filled(' ', 0x47), blue = Filled(' ', 0x17);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    const TerminalSigns signs{.tmux = c.insideMultiplexer};
    const TerminalProfile profile = ProfileFor(c.term, Charset::Utf8, signs, c.bce);
    EXPECT_EQ(profile.means.eraseInColour, c.erase);
    AnsiWriter w(profile);
    w.Render(red);
    const std::string bytes = w.Render(blue);
    // The whole screen erased at once in the new colour, or every blank written.
    if (c.erase) {
      EXPECT_EQ(bytes, "\x1b[?25l\x1b[44m\x1b[J\x1b[?25h");
    } else {
      for (const char* erase : {"X", "K", "J"}) {
        EXPECT_EQ(bytes.find(std::string("\x1b[") + erase), std::string::npos) << erase;
      }
      EXPECT_GE(bytes.size(), 2000u);
    }
  }
}

TEST(WirePicture, ShortGapsAreWrittenAgainInsteadOfJumpedOver) {
  // "ab" and "cd" change around two unchanged cells of the same colour: writing those two
  // again (2 bytes) is shorter than moving over them (ESC [ 2 C, 4 bytes).
  Frame before = Filled('x', 0x07);
  before.cursorVisible = false;
  Frame after = before;
  for (int col : {1, 2, 5, 6}) after.cells[CellOffset(col, 3)] = 'y';
  AnsiWriter w = WriterForTerm("vt220", Charset::Utf8);
  w.Render(before);
  EXPECT_EQ(w.Render(after), "\x1b[3Hyyxxyy");
}

}  // namespace
}  // namespace qn

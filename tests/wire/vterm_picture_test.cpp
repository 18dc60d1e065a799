// Random pairs of frames through the writer, decoded by libvterm: every cell shows the
// character and colours of the frame, in every character set and with every set of means.
#include <gtest/gtest.h>

#include <string>

#include "vterm_picture.h"

namespace qn {
namespace {

using picture::Differences;
using picture::FrameMaker;
using picture::VtermScreen;

struct Kind {
  const char* term;
  Charset charset;
};

// Each character set with each palette, line drawing and set of means a terminal gets.
const Kind kKinds[] = {
    {"xterm-256color", Charset::Utf8},  // erase in colour
    {"vt220", Charset::Utf8},           // nothing beyond plain ANSI
    {"linux", Charset::Utf8},           // bold and blink brighten; erase
    {"xterm", Charset::Ascii},          // VT100 line drawing, erase
    {"vt52", Charset::Ascii},           // plain lines
    {"syncterm", Charset::Cp437},       // CP437 bytes, BBS wrapping
};

TEST(WirePicture, RandomFramePairsShowTheSameInEveryCharacterSetAndWithEveryMeans) {
  for (const Kind& k : kKinds) {
    for (uint32_t run = 0; run < 150; ++run) {
      SCOPED_TRACE(std::string(k.term) + ", charset " +
                   std::to_string(static_cast<int>(k.charset)) + ", run " + std::to_string(run));
      FrameMaker make(run);
      AnsiWriter w = WriterForTerm(k.term, k.charset);
      const LineDrawing lines = LineDrawingForTerm(k.term);
      VtermScreen screen(k.charset);
      screen.Feed(EnterScreen(k.charset));
      Frame frame = make.Screen();
      // A first frame, then changes to it and now and then a wholly new one.
      for (int step = 0; step < 4; ++step) {
        screen.Feed(w.Render(frame));
        const std::string diff = Differences(frame, screen, w, lines);
        ASSERT_EQ(diff, "") << "step " << step;
        if (make.Next(4) == 0) {
          frame = make.Screen();
        } else {
          make.Change(frame, 1 + make.Next(3));
        }
      }
    }
  }
}

TEST(WirePicture, EraseGoesOnlyToTerminalsKnownToEraseInColour) {
  const struct {
    const char* term;
    bool insideMultiplexer;
    bool erase;
  } cases[] = {
      {"xterm", false, true},          {"xterm-256color", false, true}, {"linux", false, true},
      {"xterm", true, false},          {"tmux-256color", false, false}, {"screen", false, false},
      {"putty", false, false},         {"syncterm", false, false},      {"ansi", false, false},
      {"vt100", false, false},         {"", false, false},              {"linuxish", false, false},
  };
  // A red screen that turns blue: nothing but blank runs change.
  Frame red, blue;
  for (int at = 0; at < kCellBytes; at += 2) {
    red.cells[at] = blue.cells[at] = ' ';
    red.cells[at + 1] = 0x47;
    blue.cells[at + 1] = 0x17;
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(WireMeansFor(c.term, c.insideMultiplexer).eraseInColour, c.erase);
    AnsiWriter w = WriterForTerm(c.term, Charset::Utf8, c.insideMultiplexer);
    w.Render(red);
    const std::string bytes = w.Render(blue);
    // The whole screen erased at once in the new colour, or every blank written.
    EXPECT_EQ(bytes, c.erase ? "\x1b[?25l\x1b[44m\x1b[J\x1b[?25h" : bytes);
    if (!c.erase) {
      EXPECT_LT(bytes.size(), 2200u);
      EXPECT_GE(bytes.size(), 2000u);
    }
  }
}

TEST(WirePicture, ShortGapsAreWrittenAgainInsteadOfJumpedOver) {
  // "ab" and "cd" change around two unchanged cells of the same colour: writing those two
  // again (2 bytes) is shorter than moving over them (ESC [ 2 C, 4 bytes).
  Frame before;
  for (int at = 0; at < kCellBytes; at += 2) {
    before.cells[at] = 'x';
    before.cells[at + 1] = 0x07;
  }
  before.cursorVisible = false;
  Frame after = before;
  for (int col : {1, 2, 5, 6}) after.cells[CellOffset(col, 3)] = 'y';
  AnsiWriter w = WriterForTerm("vt220", Charset::Utf8);
  w.Render(before);
  EXPECT_EQ(w.Render(after), "\x1b[3Hyyxxyy");
}

}  // namespace
}  // namespace qn

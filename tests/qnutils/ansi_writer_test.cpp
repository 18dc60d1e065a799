#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "frames.h"
#include "screen_pictures.h"
#include "terminal/ansi_writer.h"

namespace qn {
namespace {

TEST(AnsiWriterTest, ColoursFollowTheBiosOrderWithBrightBackgrounds) {
  // BIOS colours 0..15: black blue green cyan red magenta brown grey, then the bright ones.
  const int fg[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int bg[16] = {40, 44, 42, 46, 41, 45, 43, 47, 100, 104, 102, 106, 101, 105, 103, 107};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(SgrParams(static_cast<uint8_t>(c), Palette::Ansi16), std::to_string(fg[c]) + ";40") << c;
    EXPECT_EQ(SgrParams(static_cast<uint8_t>(c << 4), Palette::Ansi16), "30;" + std::to_string(bg[c])) << c;
  }
  // The Linux console: bold for a bright foreground, blink for a bright background.
  EXPECT_EQ(SgrParams(0x07, Palette::LinuxConsole), "37;40");
  EXPECT_EQ(SgrParams(0x1F, Palette::LinuxConsole), "1;37;44");
  EXPECT_EQ(SgrParams(0x8E, Palette::LinuxConsole), "1;33;5;40");
  EXPECT_EQ(SgrParams(0x78, Palette::LinuxConsole), "1;30;47");
  EXPECT_EQ(SgrParams(0xC4, Palette::LinuxConsole), "31;5;41");

  EXPECT_EQ(PaletteForTerm("linux"), Palette::LinuxConsole);
  EXPECT_EQ(PaletteForTerm("linux-16color"), Palette::LinuxConsole);
  EXPECT_EQ(PaletteForTerm("xterm-256color"), Palette::Ansi16);
  EXPECT_EQ(PaletteForTerm("screen.linux"), Palette::Ansi16);
  EXPECT_EQ(PaletteForTerm(""), Palette::Ansi16);
}

TEST(AnsiWriterTest, FirstFrameRepaintsEverything) {
  AnsiWriter w;
  // Right after the reset no SGR is in force: the colours need no "0;" of their own.
  std::string want = "\x1b[0m\x1b[2J\x1b[?25l\x1b[H\x1b[37;40m";
  for (int row = 1; row <= 25; ++row) want += (row > 1 ? "\r\n" : "") + std::string(80, ' ');
  want += "\x1b[H\x1b[?25h";
  EXPECT_EQ(w.Render(Filled(' ', 0x07)), want);
  EXPECT_EQ(w.Render(Filled(' ', 0x07)), "");  // nothing changed, nothing sent

  w.Invalidate();
  EXPECT_EQ(w.Render(Filled(' ', 0x07)), want);
}

TEST(AnsiWriterTest, SendsOnlyChangedCellsAndColoursOnlyWhenTheyChange) {
  AnsiWriter w;
  const Frame blank = Filled(' ', 0x07);
  w.Render(blank);
  Frame f = blank;
  PutCell(f, 10, 5, 'A', 0x1F);
  PutCell(f, 11, 5, 'B', 0x1F);  // same attribute: no SGR
  PutCell(f, 12, 5, 'C', 0x4F);  // background alone changes
  PutCell(f, 13, 5, 'D', 0x4E);  // foreground alone changes
  PutCell(f, 14, 5, 'E', 0xF0);  // bright background, never blink
  EXPECT_EQ(w.Render(f),
            "\x1b[?25l\x1b[5;10H\x1b[97;44mAB\x1b[41mC\x1b[93mD\x1b[30;107mE"
            "\x1b[H\x1b[?25h");
  // An attribute that changes but no character: still sent (the terminal is at 0xF0 now).
  Frame g = f;
  PutCell(g, 10, 5, 'A', 0x70);
  EXPECT_EQ(w.Render(g), "\x1b[?25l\x1b[5;10H\x1b[47mA\x1b[H\x1b[?25h");
}

TEST(AnsiWriterTest, MovesTheCursorTheShortestWay) {
  AnsiWriter w;
  const Frame blank = Filled(' ', 0x07);
  w.Render(blank);  // cursor at 1,1
  Frame f = blank;
  for (auto [col, row] : {std::pair{2, 3}, {4, 3}, {1, 4}, {1, 6}, {80, 6}, {80, 7}}) PutCell(f, col, row, 'x', 0x07);
  f.cursorCol = 79;
  f.cursorRow = 7;
  EXPECT_EQ(w.Render(f),
            "\x1b[?25l"
            "\x1b[C\n\nx"  // one to the right, two line feeds down (they keep the column)
            " x"           // one to the right: the blank on the way written again is shorter
            "\r\nx"        // start of the next row
            "\r\n\nx"      // two rows down to column 1
            "\x1b[78Cx"    // forward on the row
            "\x1b[80G\nx"  // after the last column the cursor's column is not trusted
            "\x1b[79G"     // column on the same row
            "\x1b[?25h");
  f.cursorCol = 78;
  EXPECT_EQ(w.Render(f), "\b");
  f.cursorRow = 6;
  EXPECT_EQ(w.Render(f), "\x1b[A");
  f.cursorCol = 1;
  EXPECT_EQ(w.Render(f), "\r");
  f.cursorRow = 1;
  EXPECT_EQ(w.Render(f), "\x1b[H");
  f.cursorCol = 40;
  f.cursorRow = 10;
  EXPECT_EQ(w.Render(f), "\x1b[10;40H");  // as short as CHA and a move down: one sequence
  f.cursorCol = 37;
  EXPECT_EQ(w.Render(f), "\b\b\b");
  f.cursorCol = 33;
  f.cursorRow = 13;
  EXPECT_EQ(w.Render(f), "\x1b[4D\n\n\n");
}

TEST(AnsiWriterTest, HidesAndShowsTheCursor) {
  AnsiWriter w;
  Frame f = Filled(' ', 0x07);
  w.Render(f);
  f.cursorVisible = false;
  EXPECT_EQ(w.Render(f), "\x1b[?25l");
  PutCell(f, 3, 1, 'x', 0x07);
  EXPECT_EQ(w.Render(f), "  x");  // already hidden: no more cursor sequences
  f.cursorVisible = true;
  f.cursorCol = 5;
  f.cursorRow = 2;
  EXPECT_EQ(w.Render(f), "\x1b[C\n\x1b[?25h");
}

TEST(AnsiWriterTest, TypingShowsTheCursorThroughoutButAFrameThatMovesItHidesIt) {
  AnsiWriter w;
  Frame f = Filled(' ', 0x1F);
  f.cursorCol = 10;
  f.cursorRow = 5;
  w.Render(f);
  // A typed character and Backspace change only what the cursor passes on its way, as
  // a terminal's echo would: no hiding.
  PutCell(f, 10, 5, 'W', 0x1F);
  f.cursorCol = 11;
  EXPECT_EQ(w.Render(f), "W");
  PutCell(f, 11, 5, 'a', 0x1F);
  f.cursorCol = 12;
  EXPECT_EQ(w.Render(f), "a");
  PutCell(f, 11, 5, ' ', 0x1F);
  f.cursorCol = 11;
  EXPECT_EQ(w.Render(f), "\b \b");
  // A change elsewhere moves the cursor across the screen: hidden meanwhile.
  PutCell(f, 1, 25, '!', 0x1F);
  EXPECT_EQ(w.Render(f), "\x1b[?25l\x1b[25H!\x1b[5;11H\x1b[?25h");
  // So does a character typed on a row where something else changes too.
  PutCell(f, 11, 5, 'b', 0x1F);
  PutCell(f, 30, 5, '*', 0x1F);
  f.cursorCol = 12;
  EXPECT_EQ(w.Render(f), "\x1b[?25lb\x1b[18C*\x1b[19D\x1b[?25h");
}

TEST(AnsiWriterTest, BlanksKeepTheForegroundInForceButNotUnderTheCursor) {
  AnsiWriter w(ProfileFor("xterm", Charset::Utf8));
  Frame f = Filled(' ', 0x07);
  f.cursorVisible = false;
  w.Render(f);
  // "A" in yellow on red, then red blanks in another foreground: a blank shows no
  // foreground, so the erase needs no SGR of its own.
  PutCell(f, 1, 5, 'A', 0x4E);
  for (int col = 2; col <= 20; ++col) PutCell(f, col, 5, ' ', 0x41);
  EXPECT_EQ(w.Render(f), "\x1b[5H\x1b[93;41mA\x1b[19X");
  // The same blanks in yet another foreground: nothing shows a change.
  for (int col = 2; col <= 20; ++col) PutCell(f, col, 5, ' ', 0x4F);
  EXPECT_EQ(w.Render(f), "");
  // The cursor comes onto one of them: it may be drawn in its cell's foreground, so that
  // cell is written again in its own colours.
  f.cursorVisible = true;
  f.cursorCol = 10;
  f.cursorRow = 5;
  EXPECT_EQ(w.Render(f), "\x1b[8C\x1b[97m \b\x1b[?25h");
}

TEST(AnsiWriterTest, Cp437CellsAreSentAsTheirGlyphs) {
  AnsiWriter w;
  const Frame blank = Filled(' ', 0x07);
  w.Render(blank);
  Frame f = blank;
  const uint8_t bytes[] = {0x00, 0x01, 0x1B, 0x07, 0x0D, 0xC9, 0xCD, 0xB1, 0x7F, 0x82, 0xFF};
  for (int i = 0; i < 11; ++i) PutCell(f, i + 1, 1, bytes[i], 0x07);
  // No cell ever sends a control byte: ESC, BEL and CR show as their PC pictures.
  EXPECT_EQ(w.Render(f), "\x1b[?25l ☺←•♪╔═▒⌂é\u00A0\r\x1b[?25h");
}

TEST(AnsiWriterTest, LinuxConsoleUsesBoldAndBlinkForBrightColours) {
  AnsiWriter w(Palette::LinuxConsole);
  const Frame blank = Filled(' ', 0x17);
  w.Render(blank);
  Frame f = blank;
  PutCell(f, 1, 1, 'a', 0x1F);  // bright foreground: bold added
  PutCell(f, 2, 1, 'b', 0x17);  // bold cannot be switched off alone: reset and set again
  PutCell(f, 3, 1, 'c', 0x97);  // bright background: blink added
  PutCell(f, 4, 1, 'd', 0x9F);
  PutCell(f, 5, 1, 'e', 0x1F);
  EXPECT_EQ(w.Render(f),
            "\x1b[?25l\x1b[1ma\x1b[0;37;44mb\x1b[5mc\x1b[1md\x1b[0;1;37;44me\r\x1b[?25h");
}

// Only cursor position, colours, clearing and cursor-left/insert-character: no private
// mode, and no control byte but ESC, BS, CR and LF.
void ExpectOnlyBbsSequences(const std::string& out) {
  EXPECT_EQ(out.find("\x1b[?"), std::string::npos) << testing::PrintToString(out);
  EXPECT_EQ(out.find('G'), std::string::npos) << testing::PrintToString(out);  // no CHA, no G glyph either
  for (char c : out) {
    const auto b = static_cast<uint8_t>(c);
    EXPECT_TRUE(b >= 0x20 || b == 0x1B || b == '\b' || b == '\r' || b == '\n') << int(b);
  }
}

TEST(AnsiWriterTest, Cp437SendsBytesAndOnlyWhatBbsTerminalsKnow) {
  AnsiWriter w(PaletteForTerm("syncterm", Charset::Cp437), Charset::Cp437);
  EXPECT_EQ(w.palette(), Palette::LinuxConsole);  // bold and blink, as ANSI.SYS had them
  const Frame blank = Filled(' ', 0x07);
  // Writing the last column wraps at once on these terminals: every row starts afresh,
  // and the last cell of the screen is pushed into place by an inserted blank, since
  // writing it would scroll the screen.
  std::string want = "\x1b[0m\x1b[2J\x1b[H\x1b[37;40m" + std::string(80, ' ');
  for (int row = 2; row <= 24; ++row) want += "\x1b[" + std::to_string(row) + "H" + std::string(80, ' ');
  want += "\x1b[25H" + std::string(79, ' ') + "\b \b\x1b[@ " + "\x1b[H";
  const std::string first = w.Render(blank);
  EXPECT_EQ(first, want);
  ExpectOnlyBbsSequences(first);

  Frame f = blank;
  PutCell(f, 80, 3, 'A', 0x07);
  PutCell(f, 1, 4, 'B', 0x07);  // no CR LF after the last column: the cursor is already on row 4
  const uint8_t bytes[] = {0x01, 0x1B, 0x07, 0xC9, 0x82, 0x7F};
  for (int i = 0; i < 6; ++i) PutCell(f, 10 + i, 5, bytes[i], 0x1F);
  f.cursorVisible = false;  // cannot be hidden: nothing is sent for it
  const std::string changed = w.Render(f);
  EXPECT_EQ(changed, "\x1b[3;80HA\x1b[4HB\x1b[5;10H\x1b[1;44mo<\xF9\xC9\x82^");
  ExpectOnlyBbsSequences(changed);

  f.cursorVisible = true;
  f.cursorCol = 80;
  f.cursorRow = 7;
  EXPECT_EQ(w.Render(f), "\x1b[7;80H");
  PutCell(f, 5, 7, 'x', 0x1F);
  EXPECT_EQ(w.Render(f), "\x1b[75Dx\x1b[74C");  // back and forth without CHA

  PutCell(f, 80, 25, '!', 0x4F);
  const std::string last = w.Render(f);
  EXPECT_EQ(last, "\b\x1b[18B\x1b[41m!\b\x1b[@\x1b[0;37;40m \x1b[18A");
  ExpectOnlyBbsSequences(last);
}

TEST(AnsiWriterTest, AsciiDrawsLinesWithTheVt100SetOrPlainCharacters) {
  Frame f = Filled(' ', 0x07);
  const uint8_t row2[] = {0xC9, 0xCD, 'A', 0xCD, 0xBB, 0x82, 0xBA, 'Z'};  // ╔═A═╗é║Z
  const Frame blank = f;
  for (int i = 0; i < 8; ++i) PutCell(f, i + 1, 2, row2[i], 0x07);
  f.cursorVisible = false;

  AnsiWriter vt100(Palette::Ansi16, Charset::Ascii, LineDrawing::Vt100);
  vt100.Render(blank);
  // Only line characters go inside the line set: many terminals draw capitals and blanks
  // in it as other glyphs. Every frame ends in the ordinary set.
  EXPECT_EQ(vt100.Render(f), "\x1b[?25l\n\x1b(0lq\x1b(BA\x1b(0qk\x1b(Be\x1b(0x\x1b(BZ");

  AnsiWriter plain(Palette::Ansi16, Charset::Ascii, LineDrawing::Plain);
  plain.Render(blank);
  EXPECT_EQ(plain.Render(f), "\x1b[?25l\n+-A-+e|Z");

  // No byte of any cell ever goes out above 0x7F, nor as a control byte.
  Frame all = blank;
  for (int b = 0; b < 256; ++b) PutCell(all, 1 + b % 64, 1 + b / 64, static_cast<uint8_t>(b), 0x07);
  for (LineDrawing lines : {LineDrawing::Vt100, LineDrawing::Plain}) {
    AnsiWriter w(Palette::Ansi16, Charset::Ascii, lines);
    const std::string out = w.Render(all);
    for (char c : out) {
      const auto b = static_cast<uint8_t>(c);
      EXPECT_TRUE(b < 0x80 && (b >= 0x20 || b == 0x1B || b == '\r' || b == '\n')) << int(b);
    }
  }
}

TEST(AnsiWriterTest, TakingAndGivingBackTheTerminalFollowTheCharacterSet) {
  EXPECT_EQ(EnterScreen(ProfileFor("vt220", Charset::Utf8)), kEnterScreen);
  EXPECT_EQ(LeaveScreen(ProfileFor("vt220", Charset::Utf8)), kLeaveScreen);
  EXPECT_EQ(EnterScreen(ProfileFor("vt220", Charset::Ascii)), kEnterScreen);
  EXPECT_EQ(LeaveScreen(ProfileFor("vt220", Charset::Ascii)), "\x1b(B" + std::string(kLeaveScreen));
  // A BBS terminal: no alternate screen, so the screen is cleared on the way out.
  EXPECT_EQ(EnterScreen(ProfileFor("ansi", Charset::Cp437)), "");
  EXPECT_EQ(LeaveScreen(ProfileFor("ansi", Charset::Cp437)), "\x1b[0m\x1b[2J\x1b[H");
  // The notice's picture is SizeNotice's test; here, only that no cursor mode is sent.
  EXPECT_EQ(RenderSizeNotice(80, 24, Charset::Cp437).rfind("\x1b[0m\x1b[2J\x1b[", 0), 0u);
  EXPECT_EQ(RenderSizeNotice(80, 24, Charset::Cp437).find("\x1b[?25l"), std::string::npos);
  EXPECT_EQ(PaletteForTerm("xterm", Charset::Ascii), Palette::Ansi16);
  EXPECT_EQ(PaletteForTerm("linux", Charset::Ascii), Palette::LinuxConsole);
}

// The notice as a terminal of `cols` x `rows` shows it: its text placed by its cursor moves
// (ESC [ row ; col H), every other sequence dropped.
std::vector<std::string> NoticeShown(const std::string& bytes, int cols, int rows) {
  std::vector<std::string> screen(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(cols), ' '));
  int row = 1, col = 1;
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~')) ++end;
      if (end < bytes.size() && bytes[end] == 'H') std::sscanf(bytes.c_str() + i + 2, "%d;%d", &row, &col);
      i = end + 1;
      continue;
    }
    if (row >= 1 && row <= rows && col >= 1 && col <= cols) screen[row - 1][col - 1] = bytes[i];
    ++col, ++i;
  }
  return screen;
}

TEST(AnsiWriterTest, SizeNoticeNamesBothSizesAndFitsTheWidth) {
  EXPECT_EQ(SizeNoticeText(80, 24), "QNUTILS needs a terminal of at least 80x25; this one is 80x24. Please enlarge it.");
  const testing_support::Picture& notice = testing_support::kSizeNoticePicture;
  const std::string bytes = RenderSizeNotice(notice.region.right, notice.region.bottom);
  EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[2J\x1b[?25l", 0), 0u);  // cleared, the cursor hidden
  EXPECT_PICTURE(testing_support::SamePicture(notice.what, notice.region, testing_support::PictureRows(notice.rows),
                                           NoticeShown(bytes, notice.region.right, notice.region.bottom)));
  // A tiny terminal gets what fits.
  EXPECT_EQ(NoticeShown(RenderSizeNotice(6, 2), 6, 2), (std::vector<std::string>{"QNUTIL", "needs "}));
}

// Where the window cannot simply be dragged larger, the notice names the way to more rows
// on that terminal, after the sizes needed and found; every word of it fits on the screen.
TEST(AnsiWriterTest, SizeNoticeNamesTheWayOutOnTerminalsThatCannotBeDraggedLarger) {
  const std::string sizes = "QNUTILS needs a terminal of at least 80x25; this one is 80x24. ";
  const struct {
    const char* term;
    TerminalSigns signs;
    Charset charset;
    const char* way;
  } cases[] = {
      {"syncterm", {}, Charset::Cp437,
       "Hide SyncTERM's status line (syncterm -c), or give this BBS entry the 80x28 screen mode."},
      {"tmux-256color", {.tmux = true}, Charset::Utf8,
       "tmux's status line takes a row: give the terminal 26 rows, or turn it off (tmux set -g status off)."},
      {"linux", {}, Charset::Utf8, "Choose a console font or video mode with 25 rows or more."},
      {"xterm-256color", {.titleStack = true, .konsole = true}, Charset::Utf8, "Please enlarge it."},
      {"screen", {.screen = true}, Charset::Ascii, "Please enlarge it."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    const TerminalProfile p = ProfileFor(c.term, c.charset, c.signs);
    EXPECT_EQ(SizeNoticeText(80, 24, p.sizeAdvice), sizes + c.way);
    // Shown whole at 80x24 and at 40x24, each line within the width.
    for (int cols : {80, 40}) {
      const std::string shown = RenderSizeNotice(cols, 24, p.charset, p.sizeAdvice);
      std::string text;
      for (std::size_t at = shown.find(";1H"); at != std::string::npos; at = shown.find(";1H", at)) {
        const std::size_t end = std::min(shown.find('\x1b', at), shown.size());
        const std::string line = shown.substr(at + 3, end - at - 3);
        EXPECT_LE(line.size(), static_cast<std::size_t>(cols)) << line;
        text += (text.empty() ? "" : " ") + line;
        at = end;
      }
      EXPECT_EQ(text, SizeNoticeText(cols, 24, p.sizeAdvice));
    }
  }
}

}  // namespace
}  // namespace qn

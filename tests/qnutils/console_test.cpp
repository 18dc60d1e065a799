/*
 * Tests the text console of a Machine built on a HeadlessTerminal, through its page memory and the
 * frames it presents, and ends with the CP437 and Unicode mapping. The fixture's member order
 * matters: the machine is built from term, and con and page0 refer into the machine.
 */
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/headless_terminal.h"
#include "platform/machine.h"
#include "platform/snapshot.h"

namespace qn {
namespace {

struct ConsoleTest : ::testing::Test {
  HeadlessTerminal term;
  Machine m{term};
  Console& con = m.console;
  uint8_t* page0 = m.video.Page(0);
};

TEST_F(ConsoleTest, WritesWrapAndScrollInsideTheTextWindow) {
  // Corners are 1-based and inclusive: columns 10 to 13, rows 5 to 6. The ten letters fill abcd,
  // then efgh, then ij, whose row scrolls abcd away and leaves the cursor at window column 3, row
  // 2.
  con.Window(10, 5, 13, 6);  // 4 x 2
  con.textAttr = 0x1F;
  con.Write("abcdefghij");  // wraps twice: the first row scrolls away
  EXPECT_EQ(RowText(page0, 5, 10, 13), "efgh");
  EXPECT_EQ(RowText(page0, 6, 10, 13), "ij  ");
  EXPECT_EQ(AttrAt(page0, 12, 6), 0x1F);  // the scrolled-in row takes the current attribute
  EXPECT_EQ(con.WhereX(), 3);
  EXPECT_EQ(con.WhereY(), 2);
  EXPECT_EQ(CharAt(page0, 14, 5), 0);  // nothing outside the window
}

TEST_F(ConsoleTest, ClearingActsOnTheDisplayedPageNotPageZero) {
  page0[CellOffset(1, 1)] = 'X';
  m.video.SetPage(3);
  con.textAttr = 0x40;
  con.ClrScr();
  EXPECT_EQ(CharAt(page0, 1, 1), 'X');
  EXPECT_EQ(CharAt(m.video.Page(3), 1, 1), ' ');
  EXPECT_EQ(AttrAt(m.video.Page(3), 80, 25), 0x40);
}

TEST_F(ConsoleTest, InsertAndDeleteLineMoveRowsBelowTheCursor) {
  con.Window(1, 1, 5, 3);
  con.Write("11111222223333");
  con.GotoXY(1, 2);
  // InsLine pushes 22222 down and 3333 off the window's last row; DelLine then pulls the rows up
  // and blanks the bottom row.
  con.InsLine();
  EXPECT_EQ(RowText(page0, 1, 1, 5), "11111");
  EXPECT_EQ(RowText(page0, 2, 1, 5), "     ");
  EXPECT_EQ(RowText(page0, 3, 1, 5), "22222");
  con.GotoXY(1, 1);
  con.DelLine();
  EXPECT_EQ(RowText(page0, 1, 1, 5), "     ");
  EXPECT_EQ(RowText(page0, 2, 1, 5), "22222");
  EXPECT_EQ(RowText(page0, 3, 1, 5), "     ");
}

TEST_F(ConsoleTest, ExtendedKeyReadsAsZeroThenScanCode) {
  term.Press({keys::Down, keys::Char('a')});
  EXPECT_TRUE(con.KeyPressed());
  EXPECT_EQ(con.ReadKey(), 0);
  EXPECT_TRUE(con.KeyPressed());
  // 80 is Down's scan code, held back until the second read.
  EXPECT_EQ(con.ReadKey(), 80);
  EXPECT_EQ(con.ReadKey(), 'a');
  EXPECT_FALSE(con.KeyPressed());
  EXPECT_THROW(con.ReadKey(), ScriptExhausted);
}

TEST_F(ConsoleTest, WaitingForAKeyPresentsTheDisplayedPageAndCursor) {
  con.Window(3, 4, 20, 10);
  con.Write("hi");
  term.Press(keys::Enter);
  con.ReadKey();
  EXPECT_EQ(term.presents(), 1);
  EXPECT_EQ(term.lastFrame().cells[CellOffset(3, 4)], 'h');
  // The cursor is at column 5 because the window starts at column 3 and two letters were written.
  EXPECT_EQ(term.lastFrame().cursorCol, 5);
  EXPECT_EQ(term.lastFrame().cursorRow, 4);
}

TEST(Cp437, GlyphsRoundTripAndControlsShowAsPictures) {
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(Cp437ToUnicode(0x01), U'☺');
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'⌂');
  EXPECT_EQ(Cp437ToUnicode(0xC9), U'╔');
  EXPECT_EQ(Cp437ToUnicode(0xAE), U'«');
  EXPECT_EQ(Cp437ToUnicode(0xFF), U'\u00A0');
  // The loop covers 0x80 to 0xFF only; below that range, ☺, the picture for 0x01, is shown not to
  // map back.
  for (int b = 0x80; b <= 0xFF; ++b) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b) << b;
  EXPECT_EQ(UnicodeToCp437(U'é'), 0x82);
  EXPECT_EQ(UnicodeToCp437(U'\r'), 13);
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'⌂'), 0x7F);  // printable; the pictures of the controls are not
  EXPECT_EQ(UnicodeToCp437(U'☺'), std::nullopt);
}

}  // namespace
}  // namespace qn

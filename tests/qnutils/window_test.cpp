#include "ui/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless_terminal.h"
#include "platform/machine.h"
#include "platform/snapshot.h"
#include "screen_picture.h"

namespace qn {
namespace {

// Page 0's cells as one comparable value.
std::string Cells(const uint8_t* page) { return std::string(reinterpret_cast<const char*>(page), kCellBytes); }

// The cells of one rectangle, row by row.
std::string Region(const uint8_t* page, const WinRect& r) {
  std::string out;
  for (int row = r.top; row <= r.bottom; ++row) {
    out.append(reinterpret_cast<const char*>(page + CellOffset(r.left, row)), (r.right - r.left + 1) * 2);
  }
  return out;
}

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

struct WindowTest : ::testing::Test {
  HeadlessTerminal term;
  Machine m{term};
  WindowKit kit{m};
  Console& con = m.console;
  uint8_t* page0 = m.video.Page(0);

  void OpenMainMenu(FRAMEWINDOW& w) { w.Init(51, 3, 78, 11, 0x19, 0x1F, 0x17, "Main Menu", 2); }
  void ExpectConsoleWindow(const WinRect& r) {
    EXPECT_EQ(con.window().left, r.left);
    EXPECT_EQ(con.window().top, r.top);
    EXPECT_EQ(con.window().right, r.right);
    EXPECT_EQ(con.window().bottom, r.bottom);
  }
};

TEST_F(WindowTest, StartUpClearsTheScreenAndOpensTheStatusLine) {
  EXPECT_EQ(RowText(page0, 1), std::string(80, ' '));
  EXPECT_EQ(RowAttrs(page0, 24), Repeat("07", 80));
  const std::string banner(WindowKit::kStartupBanner);
  ASSERT_LT(banner.size(), 80u);
  EXPECT_EQ(RowText(page0, 25, 1, static_cast<int>(banner.size())), banner);
  EXPECT_EQ(AttrAt(page0, 1, 25), 0x78);
  EXPECT_EQ(AttrAt(page0, 80, 25), 0x78);
  EXPECT_EQ(kit.TopWindow, &kit.StatusWindow);
  EXPECT_EQ(kit.StatusWindow.next, nullptr);
  EXPECT_EQ(kit.PageAddress, (std::array<uint16_t, 4>{0xB800, 0xB900, 0xBA00, 0xBB00}));
  EXPECT_EQ(m.video.cgaMode(), 0x0D);
  EXPECT_FALSE(kit.ErrorWindow.open);

  // The main program's first ClearWindow wipes the banner in the status line's colour.
  con.GotoXY(9, 1);
  kit.ClearWindow();
  EXPECT_EQ(RowText(page0, 25), std::string(80, ' '));
  EXPECT_EQ(RowAttrs(page0, 25), Repeat("78", 80));
  EXPECT_EQ(con.WhereX(), 1);
}

TEST_F(WindowTest, MainMenuWindowCellByCell) {
  FRAMEWINDOW w(kit);
  OpenMainMenu(w);

  EXPECT_EQ(w.outer, (WinRect{50, 2, 79, 12}));
  EXPECT_EQ(w.inner, (WinRect{51, 3, 78, 11}));

  // Corners.
  EXPECT_EQ(CharAt(page0, 50, 2), 0xC9);
  EXPECT_EQ(CharAt(page0, 79, 2), 0xBB);
  EXPECT_EQ(CharAt(page0, 50, 12), 0xC8);
  EXPECT_EQ(CharAt(page0, 79, 12), 0xBC);
  // Sides, in the frame attribute.
  for (int row = 3; row <= 11; ++row) {
    EXPECT_EQ(CharAt(page0, 50, row), 0xBA) << row;
    EXPECT_EQ(CharAt(page0, 79, row), 0xBA) << row;
    EXPECT_EQ(AttrAt(page0, 50, row), 0x19) << row;
  }
  EXPECT_EQ(RowText(page0, 12, 50, 79), "╚" + Repeat("═", 28) + "╝");
  // Title centred over the text area in its own attribute, line on both sides.
  EXPECT_EQ(RowText(page0, 2, 60, 68), "Main Menu");
  EXPECT_EQ(RowAttrs(page0, 2, 59, 69), "191F1F1F1F1F1F1F1F1F19");
  EXPECT_EQ(CharAt(page0, 59, 2), 0xCD);
  EXPECT_EQ(CharAt(page0, 69, 2), 0xCD);
  // Text area cleared in the text attribute; nothing outside the border touched.
  for (int row = 3; row <= 11; ++row) EXPECT_EQ(RowText(page0, row, 51, 78), std::string(28, ' '));
  EXPECT_EQ(AttrAt(page0, 51, 3), 0x17);
  EXPECT_EQ(AttrAt(page0, 78, 11), 0x17);
  EXPECT_EQ(AttrAt(page0, 49, 2), 0x07);
  EXPECT_EQ(AttrAt(page0, 80, 12), 0x07);
  EXPECT_EQ(AttrAt(page0, 50, 13), 0x07);

  // The text area is the console's text window, cursor top-left, page 0 displayed.
  ExpectConsoleWindow(w.inner);
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 1);
  EXPECT_EQ(con.textAttr, 0x17);
  EXPECT_EQ(m.video.displayedPage(), 0);
  EXPECT_EQ(kit.TopWindow, &w);
  EXPECT_EQ(w.next, &kit.StatusWindow);
  EXPECT_TRUE(w.open);
}

TEST_F(WindowTest, EveryFrameStyleDrawsItsSixCharacters) {
  // The frame of a text area of three by one cells, in each style: corners, sides, and the
  // characters the table carries but never draws (┬ ├ of the single line) nowhere.
  const char* pictures[] = {
      "     \n     \n     ",
      "┌───┐\n│   │\n└───┘",
      "╔═══╗\n║   ║\n╚═══╝",
      "▒▒▒▒▒\n▒   ▒\n▒▒▒▒▒",
      "▄▄▄▄▄\n█   █\n█▄▄▄█",
  };
  for (uint8_t style = 0; style < 5; ++style) {
    FRAMEWINDOW w(kit);
    w.Init(10, 5, 12, 5, 0x1E, 0x1F, 0x17, "", style);
    EXPECT_TRUE(testing_support::PageShows(page0, "style " + std::to_string(style), {9, 4, 13, 6}, pictures[style]));
    EXPECT_EQ(AttrAt(page0, 13, 6), 0x1E);
    w.Done();
  }
}

TEST_F(WindowTest, NoBorderAlongAScreenEdge) {
  // Touching the left and top edges: no left or top side, no title, no corners but bottom-right.
  FRAMEWINDOW a(kit);
  a.Init(1, 1, 20, 5, 0x19, 0x1F, 0x17, "Hidden title", 1);
  EXPECT_EQ(a.outer, (WinRect{1, 1, 21, 6}));
  EXPECT_EQ(RowText(page0, 1, 1, 21), std::string(20, ' ') + "│");
  EXPECT_EQ(RowText(page0, 6, 1, 21), Repeat("─", 20) + "┘");
  EXPECT_EQ(AttrAt(page0, 1, 1), 0x17);  // the text area reaches the corner cell
  a.Done();

  // Touching the right edge: no right side and no right corners.
  FRAMEWINDOW b(kit);
  b.Init(61, 10, 80, 20, 0x19, 0x1F, 0x17, "", 1);
  EXPECT_EQ(b.outer, (WinRect{60, 9, 80, 21}));
  EXPECT_EQ(CharAt(page0, 60, 9), 0xDA);
  EXPECT_EQ(CharAt(page0, 80, 9), 0xC4);
  EXPECT_EQ(CharAt(page0, 80, 15), ' ');
  EXPECT_EQ(AttrAt(page0, 80, 15), 0x17);
  EXPECT_EQ(CharAt(page0, 80, 21), 0xC4);
  EXPECT_EQ(CharAt(page0, 60, 21), 0xC0);
  b.Done();

  // Touching the bottom edge: no bottom side; the title stays on top.
  FRAMEWINDOW c(kit);
  c.Init(10, 20, 30, 25, 0x19, 0x1F, 0x17, "Low", 1);
  EXPECT_EQ(c.outer, (WinRect{9, 19, 31, 25}));
  EXPECT_EQ(CharAt(page0, 9, 25), 0xB3);
  EXPECT_EQ(CharAt(page0, 31, 25), 0xB3);
  EXPECT_EQ(RowText(page0, 19, 19, 21), "Low");
  c.Done();
}

TEST_F(WindowTest, TextAreaInTheBottomRightCornerGetsNoRightOrBottomSide) {
  for (int top : {24, 25}) {
    SCOPED_TRACE(top);
    const std::string before = Cells(page0);
    FRAMEWINDOW w(kit);
    w.Init(80, top, 80, top, 0x19, 0x1F, 0x17, "", 2);
    EXPECT_EQ(w.outer, (WinRect{79, static_cast<uint8_t>(top - 1), 80, 25}));
    EXPECT_EQ(CharAt(page0, 79, top - 1), 0xC9);  // top-left corner
    EXPECT_EQ(CharAt(page0, 80, top - 1), 0xCD);  // top side
    EXPECT_EQ(CharAt(page0, 79, top), 0xBA);      // left side
    if (top == 24) {
      // Neither the bottom side nor its corners; the screen's last cell is left alone.
      EXPECT_EQ(CharAt(page0, 80, 25), before[CellOffset(80, 25)]);
      EXPECT_EQ(CharAt(page0, 79, 25), before[CellOffset(79, 25)]);
    }
    EXPECT_EQ(AttrAt(page0, 80, top), 0x17);
    EXPECT_EQ(RowText(page0, 1), std::string(80, ' '));  // nothing scrolled
    w.Done();
    EXPECT_EQ(Region(page0, WinRect{1, 25, 80, 25}), before.substr(CellOffset(1, 25), 160));
  }
}

TEST_F(WindowTest, LongTitlesAreCut) {
  FRAMEWINDOW w(kit);
  w.Init(10, 5, 14, 8, 0x19, 0x1F, 0x17, "Quenlor Utility", 2);
  EXPECT_EQ(RowText(page0, 4, 9, 15), "╔Quenl╗");
  EXPECT_EQ(RowAttrs(page0, 4, 9, 15), "191F1F1F1F1F19");
  w.Done();

  FRAMEWINDOW wide(kit);
  const std::string longTitle = std::string(70, 'a') + std::string(30, 'b');
  wide.Init(2, 2, 79, 20, 0x19, 0x1F, 0x17, longTitle, 2);
  EXPECT_EQ(wide.title, longTitle.substr(0, 80));
  EXPECT_EQ(RowText(page0, 1, 2, 79), longTitle.substr(0, 78));
}

TEST_F(WindowTest, RectanglesAreClampedAndPutInOrder) {
  struct Case {
    int l, t, r, b;
    WinRect want;
  };
  const Case cases[] = {
      {30, 10, 20, 5, {20, 5, 30, 10}},    // right-to-left and bottom-to-top
      {-5, 0, 100, 30, {1, 1, 80, 25}},    // beyond every edge
      {90, 30, -3, -7, {1, 1, 80, 25}},    // clamped, then swapped
      {85, 3, 82, 4, {80, 3, 80, 4}},      // both columns beyond the right edge
      {5, -2, 5, -9, {5, 1, 5, 1}},        // both rows above the top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b);
    EXPECT_EQ(NormaliseRect(c.l, c.t, c.r, c.b), c.want);
    WINDOW w(kit);
    w.Init(c.l, c.t, c.r, c.b, 0x1E);
    EXPECT_EQ(w.inner, c.want);
    EXPECT_EQ(w.outer, c.want);
    ExpectConsoleWindow(c.want);
    w.Done();
  }
}

TEST_F(WindowTest, ClosingTheWindowAboveRestoresContentsAttributeAndCursor) {
  FRAMEWINDOW a(kit);
  a.Init(5, 5, 40, 15, 0x4C, 0x4F, 0x47, "First", 2);
  con.Write("hello");
  con.textAttr = 0x4E;  // changed after opening
  con.GotoXY(3, 4);
  con.Write("x");
  const std::string before = Region(page0, a.outer) + Region(page0, kit.StatusWindow.outer);

  FRAMEWINDOW b(kit);
  b.Init(20, 10, 60, 20, 0x19, 0x1F, 0x17, "Second", 1);
  con.Write("covering text");
  EXPECT_EQ(RowText(page0, 10, 20, 32), "covering text");
  b.Done();

  EXPECT_EQ(Region(page0, a.outer) + Region(page0, kit.StatusWindow.outer), before);
  EXPECT_EQ(CharAt(page0, 50, 15), 0);  // b's own cells are bare screen now
  EXPECT_EQ(kit.TopWindow, &a);
  ExpectConsoleWindow(a.inner);
  EXPECT_EQ(con.textAttr, 0x4E);
  EXPECT_EQ(con.WhereX(), 4);
  EXPECT_EQ(con.WhereY(), 4);
  EXPECT_EQ(m.video.displayedPage(), 0);
  EXPECT_EQ(m.heap.blocksInUse(), 2u);  // the status line and a
}

TEST_F(WindowTest, ClosingOutOfOrderRemovesOnlyThatWindow) {
  FRAMEWINDOW a(kit), b(kit), c(kit);
  a.Init(2, 2, 30, 10, 0x19, 0x1F, 0x17, "A", 2);
  con.Write("aaaa");
  b.Init(20, 5, 50, 15, 0x4C, 0x4F, 0x47, "B", 2);
  con.Write("bbbb");
  c.Init(40, 8, 70, 20, 0x2A, 0x2F, 0x27, "C", 2);
  con.Write("cccc");
  const std::string withC = RowText(page0, 8, 39, 71) + RowAttrs(page0, 8, 39, 71);

  b.Done();
  EXPECT_EQ(kit.Stack(), (std::vector<WINDOW*>{&kit.StatusWindow, &a, &c}));
  EXPECT_EQ(c.next, &a);
  EXPECT_EQ(RowText(page0, 2, 2, 5), "aaaa");
  EXPECT_EQ(CharAt(page0, 31, 6), 0xBA);  // a's right side, which b covered
  EXPECT_EQ(CharAt(page0, 35, 6), 0);     // where only b was: bare screen now
  EXPECT_EQ(RowText(page0, 8, 39, 71) + RowAttrs(page0, 8, 39, 71), withC);
  EXPECT_EQ(RowText(page0, 8, 40, 43), "cccc");
  ExpectConsoleWindow(c.inner);  // c stays active
  EXPECT_EQ(con.WhereX(), 5);
}

TEST_F(WindowTest, DoneTwiceAndOperationsOnAClosedWindowDoNothing) {
  FRAMEWINDOW a(kit), b(kit);
  a.Init(2, 2, 30, 10, 0x19, 0x1F, 0x17, "A", 2);
  b.Init(20, 5, 50, 15, 0x4C, 0x4F, 0x47, "B", 2);
  b.Done();
  const std::string screen = Cells(page0);
  const int writes = m.video.cgaWrites();
  const auto blocks = m.heap.blocksInUse();

  b.Done();
  b.Select();
  b.Hide();
  b.Show();
  b.MoveTo(1, 1);

  EXPECT_EQ(Cells(page0), screen);
  EXPECT_EQ(m.video.cgaWrites(), writes);
  EXPECT_EQ(m.heap.blocksInUse(), blocks);
  EXPECT_EQ(kit.TopWindow, &a);
  EXPECT_EQ(b.inner, WinRect{});
  EXPECT_EQ(b.block, nullptr);
  EXPECT_EQ(b.blockSize, 0);
}

TEST_F(WindowTest, HidingTheOnlyWindowLeavesItsImage) {
  kit.StatusWindow.Done();
  FRAMEWINDOW w(kit);
  OpenMainMenu(w);
  con.Write("menu");
  const std::string screen = Cells(page0);
  w.Hide();
  EXPECT_TRUE(w.hidden);
  EXPECT_EQ(kit.TopWindow, &w);
  EXPECT_EQ(Cells(page0), screen);
  ExpectConsoleWindow(w.inner);
  EXPECT_EQ(con.WhereX(), 5);
}

TEST_F(WindowTest, HideMovesTheTopWindowSecondAndShowKeepsItsPlace) {
  FRAMEWINDOW a(kit), b(kit);
  a.Init(2, 2, 30, 10, 0x19, 0x1F, 0x17, "A", 2);
  con.Write("aaaa");
  b.Init(10, 5, 50, 15, 0x4C, 0x4F, 0x47, "B", 2);
  con.Write("bbbb");

  b.Hide();
  EXPECT_EQ(kit.Stack(), (std::vector<WINDOW*>{&kit.StatusWindow, &b, &a}));
  EXPECT_EQ(CharAt(page0, 40, 10), 0);     // b's text area is gone
  EXPECT_EQ(CharAt(page0, 51, 8), 0);
  EXPECT_EQ(CharAt(page0, 31, 6), 0xBA);   // a's right side shows again
  ExpectConsoleWindow(a.inner);
  EXPECT_EQ(con.WhereX(), 5);

  b.Show();
  EXPECT_FALSE(b.hidden);
  EXPECT_EQ(kit.Stack(), (std::vector<WINDOW*>{&kit.StatusWindow, &b, &a}));
  EXPECT_EQ(CharAt(page0, 51, 8), 0xBA);  // painted again ...
  EXPECT_EQ(CharAt(page0, 31, 6), 0xBA);  // ... beneath a
  EXPECT_EQ(AttrAt(page0, 40, 10), 0x47);
  ExpectConsoleWindow(a.inner);
}

TEST_F(WindowTest, ClosingAHiddenWindowDoesNotRebuildTheScreen) {
  FRAMEWINDOW a(kit), b(kit);
  a.Init(2, 2, 30, 10, 0x19, 0x1F, 0x17, "A", 2);
  b.Init(10, 5, 50, 15, 0x4C, 0x4F, 0x47, "B", 2);
  b.Hide();
  page0[CellOffset(70, 20)] = '!';  // a rebuild would wipe this
  const auto blocks = m.heap.blocksInUse();
  b.Done();
  EXPECT_EQ(CharAt(page0, 70, 20), '!');
  ExpectConsoleWindow(WinRect{1, 1, 80, 25});
  EXPECT_EQ(kit.TopWindow, &a);
  EXPECT_EQ(m.heap.blocksInUse(), blocks - 1);
}

TEST_F(WindowTest, SelectBringsAWindowToTheFront) {
  FRAMEWINDOW a(kit), b(kit);
  a.Init(2, 2, 30, 10, 0x19, 0x1F, 0x17, "A", 2);
  con.Write("under");
  b.Init(10, 2, 50, 15, 0x4C, 0x4F, 0x47, "B", 2);
  EXPECT_EQ(CharAt(page0, 10, 2), ' ');
  a.Select();
  EXPECT_EQ(kit.Stack(), (std::vector<WINDOW*>{&kit.StatusWindow, &b, &a}));
  EXPECT_EQ(CharAt(page0, 10, 2), ' ');
  EXPECT_EQ(AttrAt(page0, 10, 2), 0x17);  // a's cell is painted over b
  EXPECT_EQ(CharAt(page0, 31, 5), 0xBA);
  EXPECT_EQ(AttrAt(page0, 40, 5), 0x47);  // b's visible beyond a
  ExpectConsoleWindow(a.inner);
  EXPECT_EQ(con.WhereX(), 6);
  // Clear brings to the front too, and clears the text area.
  b.Clear();
  EXPECT_EQ(kit.TopWindow, &b);
  EXPECT_EQ(AttrAt(page0, 10, 2), 0x47);
  EXPECT_EQ(con.WhereX(), 1);
}

TEST_F(WindowTest, MoveToShowsTheSavedImageAtTheNewPlace) {
  FRAMEWINDOW w(kit);
  w.Init(10, 5, 19, 8, 0x19, 0x1F, 0x17, "M", 2);
  con.Write("moved");
  const std::string image = RowText(page0, 4, 9, 20) + RowText(page0, 5, 9, 20) + RowText(page0, 9, 9, 20);

  w.MoveTo(40, 12);
  EXPECT_EQ(w.inner, (WinRect{40, 12, 49, 15}));
  EXPECT_EQ(w.outer, (WinRect{39, 11, 50, 16}));
  EXPECT_EQ(RowText(page0, 11, 39, 50) + RowText(page0, 12, 39, 50) + RowText(page0, 16, 39, 50), image);
  EXPECT_EQ(CharAt(page0, 10, 5), 0);  // the old place is bare
  ExpectConsoleWindow(w.inner);
  EXPECT_EQ(con.WhereX(), 6);

  // Too far right and down: the text area stops at the edge, the border goes past it.
  w.MoveTo(200, 200);
  EXPECT_EQ(w.inner, (WinRect{71, 22, 80, 25}));
  EXPECT_EQ(w.outer, (WinRect{70, 21, 81, 26}));
  EXPECT_EQ(RowText(page0, 22, 71, 75), "moved");
  EXPECT_EQ(CharAt(page0, 1, 22), 0);  // column 81 does not spill into the next row
  EXPECT_EQ(CharAt(page0, 1, 23), 0);

  // Back again: the border cells that were off the screen were kept.
  w.MoveTo(10, 5);
  EXPECT_EQ(RowText(page0, 4, 9, 20) + RowText(page0, 5, 9, 20) + RowText(page0, 9, 9, 20), image);

  // Against the top-left corner and back.
  w.MoveTo(1, 1);
  EXPECT_EQ(w.outer, (WinRect{0, 0, 11, 5}));
  EXPECT_EQ(RowText(page0, 1, 1, 5), "moved");
  w.MoveTo(10, 5);
  EXPECT_EQ(RowText(page0, 4, 9, 20) + RowText(page0, 5, 9, 20) + RowText(page0, 9, 9, 20), image);
  w.Done();
  EXPECT_EQ(CharAt(page0, 10, 5), 0);
}

TEST_F(WindowTest, AFailedScreenBlockLeavesTheWindowClosed) {
  // The text-area block (516 bytes) and the enlarged block for the border (672 bytes)
  // fail in the same way for the caller.
  for (std::size_t refused : {std::size_t{516}, std::size_t{672}}) {
    SCOPED_TRACE(refused);
    FRAMEWINDOW a(kit);
    a.Init(2, 2, 60, 20, 0x4C, 0x4F, 0x47, "Below", 2);
    con.Write("text");
    con.textAttr = 0x4E;
    const std::string screen = Cells(page0);
    const auto blocks = m.heap.blocksInUse();
    const auto cga = m.video.cgaWrites();

    m.heap.refuse = [refused](std::size_t size) { return size == refused; };
    FRAMEWINDOW w(kit);
    OpenMainMenu(w);
    m.heap.refuse = nullptr;

    EXPECT_FALSE(w.open);
    EXPECT_EQ(w.block, nullptr);
    EXPECT_EQ(kit.TopWindow, &a);
    EXPECT_EQ(kit.Stack().size(), 2u);
    EXPECT_EQ(m.heap.blocksInUse(), blocks);
    EXPECT_EQ(Cells(page0), screen);
    EXPECT_EQ(m.video.displayedPage(), 0);
    ExpectConsoleWindow(a.inner);
    EXPECT_EQ(con.textAttr, 0x4E);
    EXPECT_EQ(con.WhereX(), 5);

    con.Write("!");  // output goes to the window beneath
    EXPECT_EQ(CharAt(page0, 6, 2), '!');
    const int before = m.video.cgaWrites();
    w.Done();
    EXPECT_EQ(m.video.cgaWrites(), before);
    EXPECT_GT(before, cga);
    a.Done();
  }
}

TEST_F(WindowTest, PlainWindowDrawsBehindACopyOnPageThree) {
  page0[CellOffset(1, 1)] = 'X';
  WINDOW w(kit);
  w.Init(10, 10, 20, 12, 0x1E);
  // Draw cleared the displayed copy, page 3, wholly in the window's colour ...
  const uint8_t* page3 = m.video.Page(3);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowAttrs(page3, row), Repeat("1E", 80)) << row;
    EXPECT_EQ(RowText(page3, row), std::string(80, ' ')) << row;
  }
  // ... while page 0 changed only inside the window, and is displayed again.
  EXPECT_EQ(CharAt(page0, 1, 1), 'X');
  EXPECT_EQ(AttrAt(page0, 9, 10), 0x07);
  EXPECT_EQ(AttrAt(page0, 10, 10), 0x1E);
  EXPECT_EQ(AttrAt(page0, 21, 12), 0x07);
  EXPECT_EQ(m.video.displayedPage(), 0);
  EXPECT_EQ(w.outer, w.inner);
  EXPECT_EQ(w.blockSize, 3 * 11 * 2 + 12);
}

TEST_F(WindowTest, AWindowDestroyedWhileOpenIsReplacedOnTheStack) {
  FRAMEWINDOW a(kit), c(kit);
  a.Init(2, 2, 30, 10, 0x19, 0x1F, 0x17, "A", 2);
  WinRect bOuter, bInner;
  {
    FRAMEWINDOW b(kit);
    b.Init(10, 5, 50, 15, 0x4C, 0x4F, 0x47, "B", 2);
    con.Write("bbbb");
    bOuter = b.outer;
    bInner = b.inner;
    c.Init(40, 12, 70, 20, 0x2A, 0x2F, 0x27, "C", 2);
  }  // b leaves scope still open, beneath c
  const std::vector<WINDOW*> stack = kit.Stack();
  ASSERT_EQ(stack.size(), 4u);
  WINDOW* standIn = stack[2];
  EXPECT_EQ(c.next, standIn);
  EXPECT_EQ(standIn->next, &a);
  EXPECT_TRUE(standIn->open);
  EXPECT_EQ(standIn->outer, bOuter);
  EXPECT_EQ(standIn->inner, bInner);

  c.Done();  // b's image, attribute and cursor come back through the stand-in
  EXPECT_EQ(kit.TopWindow, standIn);
  EXPECT_EQ(RowText(page0, 5, 10, 13), "bbbb");
  EXPECT_EQ(RowText(page0, 4, 29, 31), "═B═");
  ExpectConsoleWindow(bInner);
  EXPECT_EQ(con.textAttr, 0x47);
  EXPECT_EQ(con.WhereX(), 5);

  standIn->Done();
  EXPECT_EQ(kit.TopWindow, &a);
  EXPECT_EQ(CharAt(page0, 40, 10), 0);
  a.Done();
  kit.StatusWindow.Done();
  EXPECT_EQ(m.heap.blocksInUse(), 0u);
}

TEST_F(WindowTest, ReopeningAnOpenWindowClosesItFirst) {
  FRAMEWINDOW w(kit);
  OpenMainMenu(w);
  w.Init(2, 2, 20, 6, 0x19, 0x1F, 0x17, "Again", 1);
  EXPECT_EQ(kit.Stack(), (std::vector<WINDOW*>{&kit.StatusWindow, &w}));
  EXPECT_EQ(m.heap.blocksInUse(), 2u);
  EXPECT_EQ(CharAt(page0, 79, 5), 0);  // the first frame is gone
  w.Done();
  EXPECT_EQ(kit.TopWindow, &kit.StatusWindow);
}

// The same sequence of operations in colour and in monochrome must end in the same
// screens; in monochrome the rebuilding just happens in view.
std::vector<std::string> RunScenario(uint8_t videoMode) {
  HeadlessTerminal term;
  Machine m{term, videoMode};
  WindowKit kit{m};
  Console& con = m.console;
  const uint8_t* page0 = m.video.Page(0);
  std::vector<std::string> screens;
  auto shot = [&] { screens.push_back(Cells(page0) + char(con.WhereX()) + char(con.WhereY()) + char(con.textAttr)); };

  FRAMEWINDOW a(kit), c(kit);
  WINDOW b(kit);
  a.Init(2, 2, 69, 20, 0x4C, 0x4F, 0x47, "Quenlor Utility System", 2);
  con.Write("backdrop");
  shot();
  b.Init(1, 25, 80, 25, 0x74);
  con.Write(" Loading");
  shot();
  c.Init(51, 3, 78, 11, 0x19, 0x1F, 0x17, "Main Menu", 2);
  con.Write("item");
  shot();
  c.MoveTo(30, 8);
  shot();
  b.Hide();
  shot();
  b.Show();
  shot();
  a.Select();
  shot();
  c.Done();
  shot();
  b.Done();
  shot();
  a.Done();
  shot();
  return screens;
}

TEST(WindowMonochromeTest, WorksTheSameAsInColour) {
  HeadlessTerminal term;
  Machine m{term, kMonochromeMode};
  WindowKit kit{m};
  EXPECT_EQ(kit.PageAddress, (std::array<uint16_t, 4>{0xB000, 0xB000, 0xB000, 0xB000}));
  EXPECT_EQ(kit.PageMemory(3), kit.PageMemory(0));

  const auto colour = RunScenario(3);
  const auto mono = RunScenario(kMonochromeMode);
  ASSERT_EQ(colour.size(), mono.size());
  for (std::size_t i = 0; i < colour.size(); ++i) EXPECT_TRUE(colour[i] == mono[i]) << "step " << i;
  // The plain window opened over the backdrop did not wipe it.
  EXPECT_EQ(RowText(reinterpret_cast<const uint8_t*>(mono[1].data()), 2, 2, 9), "backdrop");
}

}  // namespace
}  // namespace qn

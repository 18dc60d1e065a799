#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/headless_terminal.h"
#include "platform/machine.h"
#include "platform/snapshot.h"
#include "ui/list.h"

namespace qn {
namespace {

constexpr uint8_t kNormal = 0x1F;
constexpr uint8_t kBar = 0x70;
constexpr uint8_t kBackdrop = 0x17;

// A menu area of 20 columns from column 11, row 5, filled with '.' and with a letter in
// its last column ('A' on its first row, 'B' on the next ...). Item text never reaches
// that column, so the letters show whether a row was scrolled (they move with the row,
// and a scrolled-in row brings a blank) or redrawn in place (they stay).
struct ListTest : ::testing::Test {
  static constexpr int kLeft = 11, kTop = 5, kWidth = 20;
  static constexpr int kRight = kLeft + kWidth - 1;

  HeadlessTerminal term;
  Machine m{term};
  ListUnit unit{4321};
  Console& con = m.console;
  uint8_t* page = m.video.Page(0);
  LIST list{m, unit};
  int rows = 0;

  void OpenArea(int areaRows) {
    rows = areaRows;
    con.Window(kLeft, kTop, kRight, kTop + rows - 1);
    for (int r = 1; r <= rows; ++r) {
      for (int c = kLeft; c <= kRight; ++c) {
        uint8_t* cell = page + CellOffset(c, kTop + r - 1);
        cell[0] = c == kRight ? static_cast<uint8_t>('A' + r - 1) : '.';
        cell[1] = kBackdrop;
      }
    }
  }

  static std::string ItemName(int k, bool longText) {
    char name[24];
    std::snprintf(name, sizeof name, "Item %03d", k);
    return longText ? std::string(name) + std::string(20, '-') : std::string(name);
  }

  void FillList(int count, bool longText = true) {
    list.Init();
    list.SetColors(kNormal, kBar);
    for (int k = 1; k <= count; ++k) list.Add(ItemName(k, longText));
  }

  int Choose(std::initializer_list<Key> keys) {
    term.Press(keys);
    term.Press(keys::Enter);
    return list.Choose();
  }

  // The first eight characters of a row of the area: "Item 007" and the like.
  std::string Label(int row) const { return RowText(page, kTop + row - 1, kLeft, kLeft + 7); }
  std::string Markers() const {
    std::string s;
    for (int r = 1; r <= rows; ++r) s += static_cast<char>(CharAt(page, kRight, kTop + r - 1));
    return s;
  }
  // The rows whose item columns carry the bar attribute.
  std::vector<int> BarRows() const {
    std::vector<int> found;
    for (int r = 1; r <= rows; ++r) {
      if (RowAttrs(page, kTop + r - 1, kLeft, kRight - 1) == Repeat(kBar, kWidth - 1)) found.push_back(r);
    }
    return found;
  }
  static std::string Repeat(uint8_t attr, int n) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", attr);
    std::string s;
    for (int i = 0; i < n; ++i) s += hex;
    return s;
  }
};

TEST(ListUnitTest, CheckNumberIsDrawnFromTheTimeOfDayAndIsNeverMinusOne) {
  HeadlessTerminal term;
  std::set<int> seen;
  for (int t = 0; t < 3000; ++t) {
    DateTime now;
    now.hour = static_cast<uint8_t>(t % 24);
    now.second = static_cast<uint8_t>(t / 100 % 60);
    now.hundredths = static_cast<uint8_t>(t % 100);
    Machine first{term, 3, [now] { return now; }};
    Machine second{term, 3, [now] { return now; }};
    const int16_t check = StartListUnit(first).ListCheck;
    ASSERT_GE(check, 0);
    ASSERT_LE(check, 32766);
    EXPECT_EQ(StartListUnit(second).ListCheck, check);  // the time of day alone decides it
    seen.insert(check);
  }
  EXPECT_GT(seen.size(), 2000u);  // the number changes with the time of day
}

struct MoveCase {
  const char* name;
  int rows;
  int items;
  std::vector<Key> keys;  // Enter follows
  int result;
  int firstShown;         // item on the first row afterwards
  int barRow;
  const char* markers;    // the last column afterwards
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

struct ListMoveTest : ListTest, ::testing::WithParamInterface<MoveCase> {};

TEST_P(ListMoveTest, BarAndPageEndWhereExpected) {
  const MoveCase& c = GetParam();
  OpenArea(c.rows);
  FillList(c.items);
  for (const Key& k : c.keys) term.Press(k);
  term.Press(keys::Enter);
  EXPECT_EQ(list.Choose(), c.result);
  EXPECT_EQ(list.topItem(), c.firstShown);
  for (int r = 1; r <= c.rows; ++r) EXPECT_EQ(Label(r), ItemName(c.firstShown + r - 1, false)) << "row " << r;
  EXPECT_EQ(BarRows(), std::vector<int>{c.barRow});
  EXPECT_EQ(Markers(), c.markers);
  EXPECT_EQ(term.keysLeft(), 0u);
}

using namespace keys;

INSTANTIATE_TEST_SUITE_P(
    Cases, ListMoveTest,
    ::testing::Values(
        // Ten rows, page step 9.
        MoveCase{"PgDnFromFifthRowScrollsFourRows", 10, 30, {Down, Down, Down, Down, PgDn}, 14, 5, 10, "EFGHIJ    "},
        MoveCase{"PgDnFromSixthRowRedrawsOnce", 10, 30, {Down, Down, Down, Down, Down, PgDn}, 15, 6, 10, "ABCDEFGHIJ"},
        MoveCase{"PgUpFromSixthRowScrollsFourRows", 10, 30, {End, Up, Up, Up, Up, PgUp}, 17, 17, 1, "    ABCDEF"},
        MoveCase{"PgUpFromFifthRowRedrawsOnce", 10, 30, {End, Up, Up, Up, Up, Up, PgUp}, 16, 16, 1, "ABCDEFGHIJ"},
        MoveCase{"DownOffTheBottomScrollsOneRow", 10, 30, std::vector<Key>(10, Down), 11, 2, 10, "BCDEFGHIJ "},
        MoveCase{"EndOnAHundredItemsRedrawsTheLastPage", 10, 100, {End}, 100, 91, 10, "ABCDEFGHIJ"},
        MoveCase{"HomeFromTheEndRedrawsTheFirstPage", 10, 100, {End, Home}, 1, 1, 1, "ABCDEFGHIJ"},
        MoveCase{"MovesWithinThePageTouchNothingElse", 10, 30, {Down, Down, Down, Up}, 3, 1, 3, "ABCDEFGHIJ"},
        // The ends clamp; nothing wraps around.
        MoveCase{"UpOnTheFirstItemStays", 10, 20, {Up, Up}, 1, 1, 1, "ABCDEFGHIJ"},
        MoveCase{"DownOnTheLastItemStays", 10, 20, {End, Down, Down}, 20, 11, 10, "ABCDEFGHIJ"},
        MoveCase{"PgUpNearTheTopStopsOnTheFirst", 10, 20, {Down, Down, PgUp}, 1, 1, 1, "ABCDEFGHIJ"},
        MoveCase{"PgDnNearTheEndStopsOnTheLast", 10, 20, {End, Up, Up, PgDn}, 20, 11, 10, "ABCDEFGHIJ"},
        MoveCase{"OtherKeysDoNothing", 10, 20,
                 {Char('x'), Char(' '), Tab, Backspace, Left, Right, Ins, Del, F(1), F(10), Down}, 2, 1, 2,
                 "ABCDEFGHIJ"},
        // One row: the page step is 0, and every step off the page redraws.
        MoveCase{"OneRowPgDnAndPgUpDoNotMove", 1, 5, {PgDn, PgDn, PgUp}, 1, 1, 1, "A"},
        MoveCase{"OneRowDownRedraws", 1, 5, {Down, Down}, 3, 3, 1, "A"},
        MoveCase{"OneRowUpRedraws", 1, 5, {End, PgUp, Up, Up}, 3, 3, 1, "A"},
        MoveCase{"OneRowClampsAtTheEnd", 1, 5, {End, Down, PgDn}, 5, 5, 1, "A"}),
    [](const ::testing::TestParamInfo<MoveCase>& param) { return std::string(param.param.name); });

TEST_F(ListTest, ItemsAreCutOneColumnShortAndShortListsLeaveTheRowsBelow) {
  OpenArea(5);
  list.Init();
  list.SetColors(kNormal, kBar);
  list.Add("Short");
  list.Add(std::string(kWidth - 1, 'w'));                        // exactly width - 1
  list.Add("0123456789012345678901234567890123456789");          // longer than the row
  con.GotoXY(4, 2);
  con.textAttr = 0x42;
  term.Press({Down, Down, Down, Down, Enter});  // the bar stops on the last item
  EXPECT_EQ(list.Choose(), 3);

  // A short item is padded to the full row in its attribute, last column included.
  EXPECT_EQ(RowText(page, kTop, kLeft, kRight), "Short               ");
  EXPECT_EQ(RowAttrs(page, kTop, kLeft, kRight), Repeat(kNormal, kWidth));
  // Long items stop one column short: the last column keeps its old cell.
  EXPECT_EQ(RowText(page, kTop + 1, kLeft, kRight), std::string(kWidth - 1, 'w') + "B");
  EXPECT_EQ(RowText(page, kTop + 2, kLeft, kRight), "0123456789012345678C");
  EXPECT_EQ(RowAttrs(page, kTop + 2, kLeft, kRight), Repeat(kBar, kWidth - 1) + Repeat(kBackdrop, 1));
  EXPECT_EQ(AttrAt(page, kRight, kTop + 1), kBackdrop);
  // Rows below the last item are as the window held them.
  EXPECT_EQ(RowText(page, kTop + 3, kLeft, kRight), "...................D");
  EXPECT_EQ(RowAttrs(page, kTop + 4, kLeft, kRight), Repeat(kBackdrop, kWidth));
  EXPECT_EQ(RowText(page, kTop + 5, kLeft, kRight), std::string(kWidth, ' '));  // outside the area
  // The caller's cursor and attribute come back.
  EXPECT_EQ(con.WhereX(), 4);
  EXPECT_EQ(con.WhereY(), 2);
  EXPECT_EQ(con.textAttr, 0x42);
}

TEST_F(ListTest, EmptyListReturnsZeroWithoutDrawingOrReadingAKey) {
  OpenArea(5);
  const std::string before = PageText(page);
  list.Init();
  EXPECT_EQ(list.Choose(), 0);  // a key read would throw ScriptExhausted
  EXPECT_EQ(PageText(page), before);
  EXPECT_EQ(list.rememberedItem(), 1);
  EXPECT_EQ(term.presents(), 0);
}

TEST_F(ListTest, EscapeForgetsTheItemAndEnterRemembersItAndTheTopItem) {
  OpenArea(10);
  FillList(30);
  term.Press({End, Escape});
  EXPECT_EQ(list.Choose(), 0);
  EXPECT_EQ(list.rememberedItem(), 1);
  OpenArea(10);
  EXPECT_EQ(Choose({}), 1);
  EXPECT_EQ(Label(1), "Item 001");
  EXPECT_EQ(BarRows(), std::vector<int>{1});

  OpenArea(3);
  EXPECT_EQ(Choose({Down, Down, Down, Down}), 5);  // scrolled: items 3..5 shown
  OpenArea(3);
  EXPECT_EQ(Choose({}), 5);
  EXPECT_EQ(Label(1), "Item 003");
  EXPECT_EQ(Label(3), "Item 005");
  EXPECT_EQ(BarRows(), std::vector<int>{3});
}

TEST_F(ListTest, AddKeepsAtMost256ItemsOf80Characters) {
  list.Init();
  list.Add(std::string(80, 'a') + std::string(20, 'b'));
  EXPECT_EQ(list.Item(1), std::string(80, 'a'));
  for (int k = 2; k <= 256; ++k) list.Add(ItemName(k, false));
  list.Add("one too many");
  EXPECT_EQ(list.count(), 256);
  EXPECT_EQ(list.Item(256), "Item 256");
  EXPECT_EQ(m.heap.blocksInUse(), 256u);
}

TEST_F(ListTest, AnItemWithoutMemoryIsLeftOutQuietly) {
  list.Init();
  list.Add("first");
  m.heap.refuse = [](std::size_t size) { return size == LIST::kItemBlockBytes; };
  list.Add("lost");
  m.heap.refuse = nullptr;
  list.Add("third");
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.Item(2), "third");
}

TEST_F(ListTest, DoneAndDestructionGiveTheItemsBack) {
  FillList(10);
  list.Done();
  EXPECT_EQ(m.heap.blocksInUse(), 0u);
  EXPECT_FALSE(list.initialised());
  list.Done();  // a second Done does nothing
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.topItem(), 0);

  {
    LIST scoped{m, unit};
    scoped.Init();
    scoped.Add("kept until the scope ends");
    EXPECT_EQ(m.heap.blocksInUse(), 1u);
  }
  EXPECT_EQ(m.heap.blocksInUse(), 0u);
}

TEST_F(ListTest, AddOnAnUninitialisedListWritesTwoLinesAndEndsWithCodeZero) {
  for (const bool afterDone : {false, true}) {
    SCOPED_TRACE(afterDone ? "after Done" : "never initialised");
    Machine fresh{term};
    LIST menu{fresh, unit};
    if (afterDone) {
      menu.Init();
      menu.Add("gone");
      menu.Done();
    }
    fresh.console.GotoXY(1, 3);
    try {
      menu.Add("x");
      ADD_FAILURE() << "Add went on";
    } catch (const ProgramHalt& halt) {
      EXPECT_EQ(halt.code, 0);
    }
    const uint8_t* screen = fresh.video.Page(0);
    EXPECT_EQ(RowText(screen, 3, 1, 42), "Error in LIST unit.  LIST not initialized.");
    EXPECT_EQ(RowText(screen, 4, 1, 16), "Use LIST.Init;  ");
    EXPECT_EQ(fresh.console.WhereX(), 1);
    EXPECT_EQ(fresh.console.WhereY(), 5);
    EXPECT_EQ(menu.count(), 0);
    EXPECT_EQ(fresh.heap.blocksInUse(), 0u);
  }
}

}  // namespace
}  // namespace qn

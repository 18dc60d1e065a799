// The rectangles the Windows console terminal writes of a frame.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "terminal/console_screen.h"

namespace qn {
namespace {

void SetCell(Cells& c, int col, int row, uint8_t ch, uint8_t attr) {
  const std::size_t at = static_cast<std::size_t>((row * kScreenCols + col) * 2);
  c[at] = ch;
  c[at + 1] = attr;
}

Cells Blank() {
  Cells c{};
  for (int row = 0; row < kScreenRows; ++row)
    for (int col = 0; col < kScreenCols; ++col) SetCell(c, col, row, ' ', 0x07);
  return c;
}

std::string RectsText(const std::vector<CellRect>& rects) {
  std::string s;
  for (const CellRect& r : rects)
    s += "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "]";
  return s;
}

TEST(ConsoleScreen, TheFirstFrameIsWrittenWholeAndAnUnchangedOneNotAtAll) {
  const Cells a = Blank();
  EXPECT_EQ(RectsText(ChangedRectangles(nullptr, a)), "[0,0-79,24]");
  EXPECT_EQ(RectsText(ChangedRectangles(&a, a)), "");
}

TEST(ConsoleScreen, ChangesBecomeRowSpansJoinedAcrossShortGapsAndStackedWhereTheirColumnsAgree) {
  const Cells before = Blank();
  Cells after = before;
  SetCell(after, 79, 24, ' ', 0x70);  // the last cell, its attribute alone
  EXPECT_EQ(RectsText(ChangedRectangles(&before, after)), "[79,24-79,24]");

  after = before;
  SetCell(after, 10, 3, 'x', 0x07);
  SetCell(after, 10 + kRewrittenGap + 1, 3, 'y', 0x07);      // the gap rewritten
  SetCell(after, 10 + 2 * kRewrittenGap + 3, 3, 'z', 0x07);  // one cell too far: a span of its own
  EXPECT_EQ(RectsText(ChangedRectangles(&before, after)), "[10,3-15,3][21,3-21,3]");

  after = before;
  for (int row = 5; row <= 7; ++row)
    for (int col = 20; col <= 30; ++col) SetCell(after, col, row, 0xB0, 0x1F);
  SetCell(after, 20, 8, 0xB0, 0x1F);  // the row below, narrower: a rectangle of its own
  for (int col = 20; col <= 30; ++col) SetCell(after, col, 10, 0xB0, 0x1F);  // not adjoining: another
  EXPECT_EQ(RectsText(ChangedRectangles(&before, after)), "[20,5-30,7][20,8-20,8][20,10-30,10]");
}

// Whatever changed, writing the rectangles' cells over what was shown gives the new frame.
TEST(ConsoleScreen, TheRectanglesCoverEveryChangeOfRandomFrames) {
  std::mt19937 random(37);
  for (int round = 0; round < 200; ++round) {
    const Cells before = Blank();
    Cells after = before;
    const int changes = static_cast<int>(random() % 60);
    for (int i = 0; i < changes; ++i) {
      const int col = static_cast<int>(random() % kScreenCols), row = static_cast<int>(random() % kScreenRows);
      SetCell(after, col, row, static_cast<uint8_t>(random()), static_cast<uint8_t>(random()));
    }
    Cells written = before;
    int cells = 0;
    for (const CellRect& r : ChangedRectangles(&before, after)) {
      ASSERT_TRUE(r.left <= r.right && r.top <= r.bottom && r.right < kScreenCols && r.bottom < kScreenRows);
      for (int row = r.top; row <= r.bottom; ++row)
        for (int col = r.left; col <= r.right; ++col, ++cells)
          for (int b = 0; b < 2; ++b) {
            const std::size_t at = static_cast<std::size_t>((row * kScreenCols + col) * 2 + b);
            written[at] = after[at];
          }
    }
    ASSERT_EQ(written, after) << "round " << round;
    // Nothing near a full rewrite for a few scattered changes.
    EXPECT_LE(cells, changes * (kRewrittenGap + 1)) << "round " << round;
  }
}

}  // namespace
}  // namespace qn

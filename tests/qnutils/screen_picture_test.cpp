// The picture comparison of the screen tests: what it tells apart, and the failure it
// shows, which is all a sysop's maintainer sees of a layout change.
#include "screen_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qn::testing_support {
namespace {

TEST(ScreenPicture, TrailingBlanksAreNoDifferenceAnythingElseIs) {
  const Region r{10, 3, 17, 4};
  EXPECT_PICTURE(SamePicture("same", r, PictureRows("\nab\n┌─┐\n"), {"ab      ", "┌─┐     "}));
  EXPECT_FALSE(SamePicture("a glyph", r, PictureRows("ab\n┌─┐"), {"ab", "┌─┘"}));
  EXPECT_FALSE(SamePicture("a row short", r, PictureRows("ab\n┌─┐"), {"ab"}));
  EXPECT_FALSE(SamePicture("a leading blank", r, PictureRows("ab\n┌─┐"), {" ab", "┌─┐"}));
}

TEST(ScreenPicture, AFailureShowsBothPicturesAndWhereTheyFirstDiffer) {
  // A value moved one column to the right; the region holds a row more than the picture.
  const ::testing::AssertionResult result = SamePicture(
      "the values", {23, 5, 40, 7}, PictureRows("Score:  42\nTurns:  5\n"), {"Score:   42", "Turns:   5", ""});
  ASSERT_FALSE(result);
  EXPECT_EQ(std::string(result.message()),
            "the values (columns 23-40, rows 5-7) is not the picture expected; first difference at column 31, row 5 "
            "(rows marked >, column ^):\n"
            "expected:\n"
            ">  5 |Score:  42\n"
            "              ^ column 31\n"
            ">  6 |Turns:  5\n"
            ">  7 |(no row)\n"
            "actual:\n"
            ">  5 |Score:   42\n"
            "              ^ column 31\n"
            ">  6 |Turns:   5\n"
            ">  7 |\n");
}

// A whole screen with one row changed shows that row between its neighbours, and "..."
// for the rest: a one-column move reads in a dozen lines.
TEST(ScreenPicture, OnlyTheDifferingRowsAndTheirNeighboursAreShown) {
  const std::vector<std::string> want = {"a", "b", "c", "d", "e"};
  const ::testing::AssertionResult result = SamePicture("five rows", {1, 1, 10, 5}, want, {"a", "b", " c", "d", "e"});
  ASSERT_FALSE(result);
  EXPECT_EQ(std::string(result.message()),
            "five rows (columns 1-10, rows 1-5) is not the picture expected; first difference at column 1, row 3 "
            "(rows marked >, column ^):\n"
            "expected:\n"
            "   ...\n"
            "   2 |b\n"
            ">  3 |c\n"
            "      ^ column 1\n"
            "   4 |d\n"
            "   ...\n"
            "actual:\n"
            "   ...\n"
            "   2 |b\n"
            ">  3 | c\n"
            "      ^ column 1\n"
            "   4 |d\n"
            "   ...\n");
}

TEST(ScreenPicture, ColoursOutsideTheLegendShowAsQuestionMarks) {
  const Legend legend{{'b', 0x70}, {'i', 0x1F}};
  const auto rows = ColourRows({1, 1, 4, 1}, legend, [](int col, int) { return col == 3 ? 0x4C : col == 1 ? 0x70 : 0x1F; });
  EXPECT_EQ(rows, std::vector<std::string>{"bi?i"});
  EXPECT_EQ(Described(legend), "colours (b = 0x70, i = 0x1F, ? = another)");
}

}  // namespace
}  // namespace qn::testing_support

// Screens compared as pictures: a region of the screen, where the screen's own header puts
// its window, against the picture the test expects. On a difference the test shows both
// pictures whole, expected above actual, the differing rows marked and the first differing
// column named, so a layout change reads at a glance.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/snapshot.h"
#include "ui/menu.h"

namespace qn::testing_support {

// A picture's check: on a difference, its message alone. EXPECT_TRUE would print the call
// as well, picture literal and all, above the message's own pictures.
#define EXPECT_PICTURE(check)                                                     \
  do {                                                                            \
    if (const ::testing::AssertionResult qn_picture_result = (check); !qn_picture_result) \
      ADD_FAILURE() << qn_picture_result.message();                                \
  } while (0)

// Columns left..right and rows top..bottom of the screen, 1-based and inclusive.
struct Region {
  int left, top, right, bottom;
};
inline constexpr Region kWholeScreen{1, 1, 80, 25};

// The text area of a framed window, and the same with its frame.
constexpr Region Inside(const FrameSpec& f) { return {f.left, f.top, f.right, f.bottom}; }
constexpr Region WithFrame(const FrameSpec& f) { return {f.left - 1, f.top - 1, f.right + 1, f.bottom + 1}; }
// The region's row n (1 = its top), columns from its column `from` on.
constexpr Region RowOf(const Region& r, int n, int from = 1) {
  return {r.left + from - 1, r.top + n - 1, r.right, r.top + n - 1};
}

// A picture written as a raw string, one line a row: R"(
// ...
// )". The line break after the opening and the one before the closing are not rows.
inline std::vector<std::string> PictureRows(std::string_view picture) {
  if (picture.starts_with('\n')) picture.remove_prefix(1);
  if (picture.ends_with('\n')) picture.remove_suffix(1);
  std::vector<std::string> rows;
  for (std::size_t start = 0;;) {
    const std::size_t end = picture.find('\n', start);
    rows.emplace_back(picture.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return rows;
}

// The glyphs of a UTF-8 row, one string each.
inline std::vector<std::string> Glyphs(std::string_view row) {
  std::vector<std::string> glyphs;
  for (std::size_t i = 0; i < row.size();) {
    std::size_t n = 1;
    while (i + n < row.size() && (static_cast<unsigned char>(row[i + n]) & 0xC0) == 0x80) ++n;
    glyphs.emplace_back(row.substr(i, n));
    i += n;
  }
  return glyphs;
}

// A row as compared: trailing blanks carry nothing a picture in the source could show.
inline std::string Trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// Whether the two pictures show the same, and if not both of them, row by row.
inline ::testing::AssertionResult SamePicture(std::string_view what, const Region& region,
                                              const std::vector<std::string>& expected,
                                              const std::vector<std::string>& actual) {
  const std::size_t rows = std::max(expected.size(), actual.size());
  std::vector<bool> differs(rows);
  int firstRow = 0, firstColumn = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string want = i < expected.size() ? Trimmed(expected[i]) : "(no row)";
    const std::string got = i < actual.size() ? Trimmed(actual[i]) : "(no row)";
    if (want == got) continue;
    differs[i] = true;
    if (firstRow != 0) continue;
    const auto a = Glyphs(want), b = Glyphs(got);
    std::size_t column = 0;
    while (column < a.size() && column < b.size() && a[column] == b[column]) ++column;
    firstRow = region.top + static_cast<int>(i);
    firstColumn = region.left + static_cast<int>(column);
  }
  if (firstRow == 0) return ::testing::AssertionSuccess();

  // The rows that differ, each with the row above and below it; the rest stands as "...":
  // a one-column move reads in a few lines, not two whole screens.
  std::vector<bool> shown(rows);
  for (std::size_t i = 0; i < rows; ++i)
    if (differs[i])
      for (std::size_t j = i == 0 ? 0 : i - 1; j <= i + 1 && j < rows; ++j) shown[j] = true;
  std::ostringstream out;
  out << what << " (columns " << region.left << "-" << region.right << ", rows " << region.top << "-"
      << region.bottom << ") is not the picture expected; first difference at column " << firstColumn << ", row "
      << firstRow << " (rows marked >, column ^):\n";
  const auto show = [&](const char* title, const std::vector<std::string>& picture) {
    out << title << ":\n";
    bool gap = false;
    for (std::size_t i = 0; i < rows; ++i) {
      if (!shown[i]) {
        if (!gap) out << "   ...\n";
        gap = true;
        continue;
      }
      gap = false;
      out << (differs[i] ? "> " : "  ");
      out.width(2);
      out << region.top + static_cast<int>(i) << " |" << (i < picture.size() ? Trimmed(picture[i]) : "(no row)")
          << "\n";
      if (region.top + static_cast<int>(i) == firstRow)
        out << std::string(6 + static_cast<std::size_t>(firstColumn - region.left), ' ') << "^ column " << firstColumn
            << "\n";
    }
  };
  show("expected", expected);
  show("actual", actual);
  return ::testing::AssertionFailure() << out.str();
}

// Colours as a picture: one letter a cell, from a legend of the attributes expected
// ('?' for any other attribute, named below the pictures).
using Legend = std::map<char, uint8_t>;

inline std::string Described(const Legend& legend) {
  std::ostringstream out;
  out << "colours (";
  const char* separator = "";
  for (const auto& [letter, attr] : legend) {
    out << separator << letter << " = " << std::hex << std::uppercase << "0x" << int{attr} << std::dec;
    separator = ", ";
  }
  out << ", ? = another)";
  return out.str();
}

// `attrAt(col, row)` is the screen's attribute there.
template <typename AttrAt>
std::vector<std::string> ColourRows(const Region& r, const Legend& legend, AttrAt attrAt) {
  std::vector<std::string> rows;
  for (int row = r.top; row <= r.bottom; ++row) {
    std::string line;
    for (int col = r.left; col <= r.right; ++col) {
      const int attr = attrAt(col, row);
      const auto found = std::find_if(legend.begin(), legend.end(), [&](const auto& e) { return e.second == attr; });
      line += found == legend.end() ? '?' : found->first;
    }
    rows.push_back(line);
  }
  return rows;
}

// The region of a page as a picture of its text, or of its colours, against the one expected.
inline ::testing::AssertionResult PageShows(const uint8_t* page, std::string_view what, const Region& r,
                                            std::string_view picture) {
  std::vector<std::string> rows;
  for (int row = r.top; row <= r.bottom; ++row) rows.push_back(RowText(page, row, r.left, r.right));
  return SamePicture(what, r, PictureRows(picture), rows);
}
inline ::testing::AssertionResult PageShowsColours(const uint8_t* page, std::string_view what, const Region& r,
                                                   const Legend& legend, std::string_view picture) {
  const auto rows = ColourRows(r, legend, [&](int col, int row) { return AttrAt(page, col, row); });
  return SamePicture(std::string(what) + " " + Described(legend), r, PictureRows(picture), rows);
}

// A screen's picture where its header puts it: what it is, its region, its rows (a raw
// string, as PictureRows reads it). Named once, in screen_pictures.h, and compared by the
// unit test of its screen and by the end-to-end tests that reach the screen.
struct Picture {
  std::string_view what;
  Region region;
  std::string_view rows;
};

// The part of a picture in `part` (within its region): an end-to-end test compares the
// window it drives, where the rest of the screen holds what only the unit test arranges.
inline std::string PartOf(const Picture& p, const Region& part) {
  const auto rows = PictureRows(p.rows);
  std::string cut;
  for (int row = part.top; row <= part.bottom; ++row) {
    const std::size_t i = static_cast<std::size_t>(row - p.region.top);
    auto glyphs = Glyphs(i < rows.size() ? rows[i] : "");
    std::string line;
    for (int col = part.left; col <= part.right; ++col) {
      const std::size_t j = static_cast<std::size_t>(col - p.region.left);
      line += j < glyphs.size() ? glyphs[j] : " ";
    }
    cut += "\n" + Trimmed(line);
  }
  return cut + "\n";  // as a raw string ends: PictureRows takes the last row as one
}

inline ::testing::AssertionResult PageShows(const uint8_t* page, const Picture& p) {
  return PageShows(page, p.what, p.region, p.rows);
}

}  // namespace qn::testing_support

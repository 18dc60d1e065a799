/*
 * Finds the cells that differ between two frames, as inclusive rectangles to redraw. Each row's
 * changes become spans. A span with exactly the left and right of a rectangle ending on the row
 * above extends that rectangle down. With no shown frame, one rectangle covers the screen.
 */
#include "terminal/console_screen.h"

#include <algorithm>

namespace qn {

namespace {

// Two bytes per cell, character then attribute; a change in either counts.
bool CellDiffers(const Cells& a, const Cells& b, int row, int col) {
  const std::size_t at = static_cast<std::size_t>((row * kScreenCols + col) * 2);
  return a[at] != b[at] || a[at + 1] != b[at + 1];
}

}  // namespace

std::vector<CellRect> ChangedRectangles(const Cells* shown, const Cells& next) {
  std::vector<CellRect> rects;
  if (shown == nullptr) {
    rects.push_back(CellRect{0, 0, kScreenCols - 1, kScreenRows - 1});
    return rects;
  }
  // The rectangles that reached the row above, which a span of this row may extend.
  std::size_t openFrom = 0;
  for (int row = 0; row < kScreenRows; ++row) {
    const std::size_t rowFrom = rects.size();
    int col = 0;
    while (col < kScreenCols) {
      if (!CellDiffers(*shown, next, row, col)) {
        ++col;
        continue;
      }
      const int left = col;
      int right = col;
      // Nearby changes share one span when no more than kRewrittenGap unchanged cells lie between
      // them.
      for (int c = col + 1; c < kScreenCols && c <= right + kRewrittenGap + 1; ++c) {
        if (CellDiffers(*shown, next, row, c)) right = c;
      }
      col = right + 1;
      bool extended = false;
      for (std::size_t i = openFrom; i < rowFrom; ++i) {
        CellRect& r = rects[i];
        if (r.bottom == row - 1 && r.left == left && r.right == right) {
          r.bottom = row;
          extended = true;
          break;
        }
      }
      if (!extended) rects.push_back(CellRect{left, row, right, row});
    }
    // Rectangles that did not reach this row are finished.
    const auto open = std::stable_partition(rects.begin(), rects.end(), [row](const CellRect& r) { return r.bottom < row; });
    openFrom = static_cast<std::size_t>(open - rects.begin());
  }
  return rects;
}

}  // namespace qn

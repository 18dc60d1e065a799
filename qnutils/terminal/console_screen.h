// What the Windows console terminal writes of a frame: the rectangles of cells that
// changed since the frame before, each written with one WriteConsoleOutputW. Wine's
// console sends every cell it is given to the terminal it runs in, and a real console
// repaints what it is given, so unchanged cells are not written.
//
// Pure and free of Windows headers, so it is tested on every system.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/terminal.h"

namespace qn {

// A rectangle of cells, 0-based and inclusive as the console's SMALL_RECT.
struct CellRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const CellRect&) const = default;
};

using Cells = std::array<uint8_t, kCellBytes>;

// Unchanged cells between two changes of a row that are written again rather than
// starting another rectangle: a call to the console costs more than a few cells.
inline constexpr int kRewrittenGap = 4;

// The rectangles that cover every cell (character or attribute) of `next` that differs
// from `shown`, or the whole screen when what is shown is not known (`shown` null). Each
// row's changes become spans (joined across gaps of up to kRewrittenGap cells); a span
// with the same columns as one on the row above extends that rectangle downwards.
std::vector<CellRect> ChangedRectangles(const Cells* shown, const Cells& next);

}  // namespace qn

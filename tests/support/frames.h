// Frames for the writer's tests: a screen of one cell, and a cell put on it.
#pragma once

#include <cstdint>

#include "platform/terminal.h"

namespace qn {

inline Frame Filled(uint8_t ch, uint8_t attr) {
  Frame f;
  for (int at = 0; at < kCellBytes; at += 2) {
    f.cells[at] = ch;
    f.cells[at + 1] = attr;
  }
  return f;
}

inline void PutCell(Frame& f, int col, int row, uint8_t ch, uint8_t attr) {
  f.cells[CellOffset(col, row)] = ch;
  f.cells[CellOffset(col, row) + 1] = attr;
}

}  // namespace qn

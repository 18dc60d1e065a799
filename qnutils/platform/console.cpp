/*
 * Implements the console on a video page and a terminal. col_ and row_ hold the cursor in absolute
 * screen coordinates, and Window and GotoXY turn window-relative positions into them. Write
 * handles four control bytes and passes every other byte to WriteGlyph. WriteGlyph stores a
 * two-byte cell (glyph, then textAttr), advances, and wraps through NewLine, which scrolls the
 * window at its bottom row. ReadKey presents the frame before it blocks, and splits an extended
 * key into a 0 followed by its scan code, held in pendingScan_.
 */
#include "platform/console.h"

#include <cstring>
#include <string>

namespace qn {

void Console::Window(int left, int top, int right, int bottom) {
  // A rejected rectangle leaves both the window and the cursor unchanged.
  if (left < 1 || top < 1 || right > kScreenCols || bottom > kScreenRows || left > right || top > bottom) return;
  window_ = TextWindow{static_cast<uint8_t>(left), static_cast<uint8_t>(top), static_cast<uint8_t>(right),
                       static_cast<uint8_t>(bottom)};
  col_ = left;
  row_ = top;
}

void Console::GotoXY(int col, int row) {
  if (col < 1 || row < 1 || col > window_.width() || row > window_.height()) return;
  // Window-relative to absolute: with the window's left edge at 11, GotoXY(1, y) sets col_ to 11.
  col_ = window_.left + col - 1;
  row_ = window_.top + row - 1;
}

void Console::PutCell(int col, int row, uint8_t ch) {
  uint8_t* cell = video_.Page(0) + CellOffset(col, row);
  cell[0] = ch;
  cell[1] = textAttr;
}

void Console::NewLine() {
  // LF keeps the column, so only the CR that WriteLn sends first brings output back to the left
  // edge.
  if (row_ < window_.bottom) {
    ++row_;
  } else {
    ScrollUp(window_.top, window_.bottom);
  }
}

void Console::Write(char c) {
  const auto ch = static_cast<uint8_t>(c);
  switch (ch) {
    case 7:
      return;
    case 8:
      if (col_ > window_.left) --col_;
      return;
    case 10:
      NewLine();
      return;
    case 13:
      col_ = window_.left;
      return;
    default:
      WriteGlyph(c);
      return;
  }
}

void Console::WriteGlyph(char c) {
  PutCell(col_, row_, static_cast<uint8_t>(c));
  // E.g. with right at 80, a glyph written at column 80 sends the cursor to the left edge of the
  // next row.
  if (++col_ > window_.right) {
    col_ = window_.left;
    NewLine();
  }
}

void Console::WriteGlyphs(std::string_view text) {
  for (char c : text) WriteGlyph(c);
}

void Console::Write(std::string_view text) {
  for (char c : text) Write(c);
}

void Console::WriteLn(std::string_view text) {
  Write(text);
  Write('\r');
  Write('\n');
}

void Console::WriteNumber(long value) { Write(std::to_string(value)); }

void Console::FillRow(uint8_t* page, int row, int left, int right) {
  for (int c = left; c <= right; ++c) {
    uint8_t* cell = page + CellOffset(c, row);
    cell[0] = ' ';
    cell[1] = textAttr;
  }
}

void Console::ScrollUp(int top, int bottom) {
  uint8_t* page = video_.Displayed();
  const int bytes = window_.width() * 2;
  // Copying top-down reads each row before it is overwritten. Cells are two bytes, so an 80-column
  // window moves 160 bytes a row.
  for (int r = top; r < bottom; ++r) {
    std::memmove(page + CellOffset(window_.left, r), page + CellOffset(window_.left, r + 1), bytes);
  }
  FillRow(page, bottom, window_.left, window_.right);
}

void Console::ScrollDown(int top, int bottom) {
  uint8_t* page = video_.Displayed();
  const int bytes = window_.width() * 2;
  // Bottom-up here, for the same reason in the other direction.
  for (int r = bottom; r > top; --r) {
    std::memmove(page + CellOffset(window_.left, r), page + CellOffset(window_.left, r - 1), bytes);
  }
  FillRow(page, top, window_.left, window_.right);
}

void Console::ClrScr() {
  uint8_t* page = video_.Displayed();
  for (int r = window_.top; r <= window_.bottom; ++r) FillRow(page, r, window_.left, window_.right);
  col_ = window_.left;
  row_ = window_.top;
}

void Console::ClrEol() { FillRow(video_.Displayed(), row_, col_, window_.right); }

void Console::InsLine() { ScrollDown(row_, window_.bottom); }

void Console::DelLine() { ScrollUp(row_, window_.bottom); }

Frame Console::CurrentFrame() const {
  Frame frame;
  std::memcpy(frame.cells.data(), video_.Displayed(), kCellBytes);
  frame.cursorCol = col_;
  frame.cursorRow = row_;
  return frame;
}

uint8_t Console::ReadKey() {
  if (pendingScan_ >= 0) {
    const auto scan = static_cast<uint8_t>(pendingScan_);
    pendingScan_ = -1;
    return scan;
  }
  Present();
  const Key key = terminal_.ReadKey();
  // KeyPressed also counts this held scan code as a waiting key.
  if (key.code == 0) pendingScan_ = key.scan;
  return key.code;
}

bool Console::KeyPressed() { return pendingScan_ >= 0 || terminal_.KeyWaiting(); }

}  // namespace qn

#include "ui/line_input.h"

namespace qn {

namespace {

// Erases the last echoed character: back, space, back. The echo wraps at the window's
// right edge, so when the cursor stands in column 1 the character sits at the end of
// the row above; going there keeps Escape's promise of ending where the line began.
void EraseLast(Console& con) {
  if (con.WhereX() > 1) {
    con.Write('\b');
    con.Write(' ');
    con.Write('\b');
    return;
  }
  const int row = con.WhereY();
  if (row <= 1) return;  // scrolled out of the window: nothing left to erase
  const int lastCol = con.window().width();
  con.GotoXY(lastCol, row - 1);
  con.Write(' ');  // wraps to the start of `row`, which exists, so nothing scrolls
  con.GotoXY(lastCol, row - 1);
}

}  // namespace

std::string LineInput(Console& con) {
  std::string line;
  for (;;) {
    const uint8_t key = con.ReadKey();
    if (key == 0) {
      con.ReadKey();  // the scan code of an extended key: cursor and function keys do nothing here
      continue;
    }
    if (key == keys::Enter.code) {
      con.Write('\r');
      con.Write('\n');
      return line;
    }
    if (key == keys::Backspace.code) {
      if (!line.empty()) {
        line.pop_back();
        EraseLast(con);
      }
      continue;
    }
    if (key == keys::Escape.code) {
      while (!line.empty()) {
        line.pop_back();
        EraseLast(con);
      }
      continue;
    }
    if (key < 0x20) continue;
    if (line.size() < kLineInputMax) {
      line.push_back(static_cast<char>(key));
      con.Write(static_cast<char>(key));
    }
  }
}

}  // namespace qn

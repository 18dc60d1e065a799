/*
 * Hooks the DosFiles lock wait to the bottom screen row. A message with the limit in seconds
 * appears when the wait starts, each poll checks for a key, and the row is blanked when the wait
 * ends. ShowOnStatusLine restores the window, cursor and attribute after writing.
 */
#include "ui/lock_wait.h"

#include <string>

namespace qn {

namespace {

constexpr uint8_t kStatusAttr = 0x78;

}  // namespace

void ShowOnStatusLine(Console& con, std::string_view text) {
  const TextWindow window = con.window();
  const int col = con.WhereX(), row = con.WhereY();
  const uint8_t attr = con.textAttr;
  // ClrScr fills the whole row in kStatusAttr, so an empty text blanks it.
  con.Window(1, kScreenRows, kScreenCols, kScreenRows);
  con.textAttr = kStatusAttr;
  con.ClrScr();
  con.Write(text);
  con.Window(window.left, window.top, window.right, window.bottom);
  con.GotoXY(col, row);
  con.textAttr = attr;
  con.Present();
}

void WaitForLocksOnStatusLine(WindowKit& kit, DosFiles& files) {
  Console& con = kit.m.console;
  // The hooks keep references, so con and files must outlive any later lock wait.
  files.lockWait.waiting = [&con, &files] {
    // The limit's count divided by 1000, rounded down: 2500 shows as 2.
    const long seconds = static_cast<long>(files.lockWait.limit.count() / 1000);
    ShowOnStatusLine(con, " Waiting for another program's lock on the game directory (" + std::to_string(seconds) +
                              " s at most)...");
  };
  // A signal pending shows as a key check that ends the program.
  files.lockWait.poll = [&con] { (void)con.KeyPressed(); };
  files.lockWait.ended = [&con] { ShowOnStatusLine(con, ""); };
}

}  // namespace qn

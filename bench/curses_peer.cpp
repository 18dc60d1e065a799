/*
 * Measures what ncurses would send for the same frames, acting as a second terminal writer. The
 * constructor opens an 80x25 pseudo-terminal and puts its slave side in raw mode. It gives ncurses
 * stdio streams on duplicates of that slave, and it defines one colour pair per PC attribute byte.
 * Every byte ncurses writes therefore comes out on the non-blocking master, where Drain reads and
 * counts it. Draw copies a frame's cells into stdscr, refreshes once and returns what Drain
 * counted.
 */
#include "curses_peer.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

#include "platform/cp437.h"

namespace bench {

namespace {

// BIOS colour order is blue, green, red from bit 0; curses's (ANSI's) red, green, blue.
constexpr short kAnsiOfBios[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Swaps the low three colour bits and keeps the brightness bit: bios 1 (blue) gives 4, and bios 9
// gives 4 + 8 = 12.
short Ansi(int bios) { return static_cast<short>(kAnsiOfBios[bios & 7] + (bios & 8)); }

FILE* g_out = nullptr;
FILE* g_in = nullptr;

}  // namespace

CursesPeer::CursesPeer() {
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
  // Bytes as written: no newline translation on the way.
  termios mode{};
  tcgetattr(slave_, &mode);
  cfmakeraw(&mode);
  tcsetattr(slave_, TCSANOW, &mode);
  // With the master non-blocking, Drain's read returns at once when nothing is pending instead of
  // waiting.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Duplicates, so the fclose calls in the destructor close their own descriptors while slave_ is
  // closed separately.
  g_out = fdopen(dup(slave_), "w");
  g_in = fdopen(dup(slave_), "r");
  SCREEN* s = newterm("xterm-256color", g_out, g_in);
  if (s == nullptr) throw std::runtime_error("ncurses knows no xterm-256color");
  screen_ = s;
  set_term(s);
  raw();
  noecho();
  nonl();
  typeahead(-1);  // never cut a refresh short for waiting input
  start_color();
  // One pair per PC attribute; pair 0 stays the terminal's default colours.
  for (int attr = 0; attr < 256; ++attr) init_pair(static_cast<short>(attr + 1), Ansi(attr & 15), Ansi(attr >> 4));
  // Counts the set-up sequences that newterm and start_color have written so far, so Draw's counts
  // cover frames only.
  startBytes_ = Drain();
}

CursesPeer::~CursesPeer() {
  endwin();
  Drain();
  delscreen(static_cast<SCREEN*>(screen_));
  fclose(g_out);
  fclose(g_in);
  close(slave_);
  close(master_);
}

// Reads the master until read returns 0, or -1 once the non-blocking side is empty, and returns
// the total number of bytes.
std::size_t CursesPeer::Drain() {
  std::size_t n = 0;
  char buf[65536];
  for (;;) {
    const ssize_t got = read(master_, buf, sizeof buf);
    if (got <= 0) break;
    n += static_cast<std::size_t>(got);
  }
  return n;
}

std::size_t CursesPeer::Draw(const qn::Frame& frame) {
  for (int row = 0; row < qn::kScreenRows; ++row) {
    for (int col = 0; col < qn::kScreenCols; ++col) {
      // CellOffset takes 1-based column and row; the glyph byte sits at at, and its attribute at
      // at + 1.
      const int at = qn::CellOffset(col + 1, row + 1);
      const wchar_t glyph[2] = {static_cast<wchar_t>(qn::Cp437ToUnicode(frame.cells[at])), L'\0'};
      cchar_t cell;
      // Pair attribute + 1 is the pair the constructor set up for that attribute; pair 0 is left
      // alone.
      setcchar(&cell, glyph, A_NORMAL, static_cast<short>(frame.cells[at + 1] + 1), nullptr);
      mvwadd_wch(stdscr, row, col, &cell);
    }
  }
  curs_set(frame.cursorVisible ? 1 : 0);
  // The frame's cursor position is 1-based and curses's is 0-based.
  if (frame.cursorVisible) wmove(stdscr, frame.cursorRow - 1, frame.cursorCol - 1);
  wrefresh(stdscr);
  // The one wrefresh writes everything, so the drained count is this frame's cost alone.
  return Drain();
}

}  // namespace bench

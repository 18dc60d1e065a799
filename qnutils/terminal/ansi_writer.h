// Turns frames of the 80x25 screen into the bytes that show them on an ANSI terminal.
//
// Pure: it builds strings and remembers what it sent, but never writes anywhere, so the
// tests and the benchmark see exactly the bytes the terminal would get.
//
// Each frame after the first sends only the cells that differ from the frame before,
// moves the cursor with the shortest sequence that gets there, and changes the colours
// only when the attribute does. A blank shows only its background, so blanks go out in
// the foreground in force, except under the cursor, which some terminals draw in its
// cell's foreground. The cursor is hidden while a frame is drawn, unless the frame
// changes only what the cursor passes on its way (typing). Attributes are shown with 16 foreground and 16 background
// colours; bit 7 is a bright background, never blinking. Characters are CP437, sent in the
// terminal's character set (terminal/charset.h); no control byte ever reaches the terminal
// from a cell.
//
// A CP437 (ANSI-BBS) terminal gets only what such terminals understand: cursor position,
// colours and clearing (terminal/terminal_profile.h says what else is sent on taking and
// giving back the terminal). The cursor cannot be hidden there and autowrap stays on; the
// writer never relies on where a wrap leaves the cursor.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/charset.h"
#include "terminal/terminal_profile.h"
#include "platform/terminal.h"

namespace qn {

// The SGR parameters that select an attribute's colours alone, e.g. "97;44".
std::string SgrParams(uint8_t attr, Palette palette);

class AnsiWriter {
 public:
  explicit AnsiWriter(Palette palette = Palette::Ansi16, Charset charset = Charset::Utf8,
                      LineDrawing lines = LineDrawing::Vt100, WireMeans means = {})
      : palette_(palette), charset_(charset), lines_(lines), means_(means) {}
  explicit AnsiWriter(const TerminalProfile& p) : AnsiWriter(p.palette, p.charset, p.lines, p.means) {}

  // The bytes that change what the terminal shows into `frame`. Remembers `frame` as
  // what the terminal now shows. Empty when nothing changed.
  std::string Render(const Frame& frame);

  // Forget what the terminal shows (after a resize, a resume, a notice drawn over the
  // screen): the next Render clears the screen and sends every cell.
  void Invalidate();

  Palette palette() const { return palette_; }
  Charset charset() const { return charset_; }
  WireMeans means() const { return means_; }

 private:
  // The shortest sequence that takes the cursor from where it is to (row, col).
  std::string MoveSequence(int row, int col) const;
  void MoveTo(std::string& out, int row, int col);
  // Erases the blanks from `col` on when that is cheaper than writing them; the column of
  // the last cell taken care of, or 0 when nothing was erased.
  int EraseBlanks(std::string& out, const Frame& frame, int row, int col);
  bool EraseBelowToo(const Frame& frame, int row, uint8_t attr) const;
  // While a frame is drawn: whether the terminal's cell at byte offset `at` differs from
  // the frame's (a space and character 0 both show as a blank), and noting what a range of
  // cells shows now.
  bool Differs(const Frame& frame, int at) const;
  // `attr` with the foreground in force: for blanks, which show no foreground, so
  // changing it would cost bytes for nothing.
  uint8_t KeepingForeground(uint8_t attr) const;
  void Shows(int from, int to, uint8_t ch, uint8_t attr);
  // Whether every cell that changes lies on the cursor's row between where the cursor is
  // shown and where the frame shows it: the change a typed character or Backspace makes.
  bool ChangesOnlyUnderCursor(const Frame& frame) const;
  // Reaches (row, col) by writing the cells on the way again when that is shorter than
  // any cursor movement.
  void Advance(std::string& out, const Frame& frame, int row, int col);
  void SetAttr(std::string& out, uint8_t attr);
  void PutChar(std::string& out, uint8_t ch);
  void PutLastCellOfScreen(std::string& out, const Frame& frame);
  void ShowCursor(std::string& out, bool shown);

  Palette palette_;
  Charset charset_;
  LineDrawing lines_;
  WireMeans means_;
  bool lineSet_ = false;        // the terminal is in the VT100 line-drawing set
  std::optional<Frame> shown_;  // what the terminal shows, if known
  // What it shows while a frame is being drawn, and the cells not known at all.
  std::array<uint8_t, kCellBytes> now_{};
  std::bitset<kScreenCols * kScreenRows> unknown_;
  static constexpr int kAttrReset = -2;  // no attribute, but every SGR setting off
  int attr_ = -1;               // attribute in force on the terminal, -1 unknown
  int row_ = 0, col_ = 0;       // terminal cursor (1-based), 0 unknown
  int cursorShown_ = -1;        // 1 shown, 0 hidden, -1 unknown
  int cursorAt_ = -1;           // while a frame is drawn: byte offset of its cursor's cell, -1 hidden
};

// The writer for a terminal: its TERM, the character set chosen for it, and what the
// environment tells of it (tmux or GNU screen in between above all).
AnsiWriter WriterForTerm(std::string_view term, Charset charset, const TerminalSigns& signs = {});

// The notice shown while the terminal is smaller than 80x25: the size needed, the size it
// has, and the way to more rows on this kind of terminal. ASCII only, for every character set.
std::string SizeNoticeText(int cols, int rows, SizeAdvice advice = SizeAdvice::Enlarge);
// Its text wrapped at word boundaries to `cols` (a word longer than that is cut).
std::vector<std::string> SizeNoticeLines(int cols, int rows, SizeAdvice advice = SizeAdvice::Enlarge);
// The bytes that show it on a terminal of that size: screen cleared, text wrapped at word
// boundaries to the width, cursor hidden (where the character set allows it).
std::string RenderSizeNotice(int cols, int rows, Charset charset = Charset::Utf8,
                             SizeAdvice advice = SizeAdvice::Enlarge);

}  // namespace qn

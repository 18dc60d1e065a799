// A small terminal for the tests: replays the bytes a program wrote and gives the 80x25
// screen they leave, cell by cell as a glyph and a BIOS attribute, read in one character
// set. It knows what QNUTILS may send and lists everything else, so a test can also tell
// that nothing unexpected went out.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/charset.h"
#include "vt100_line_drawing.h"

namespace qn::e2e {

// Where the cursor goes after a glyph is written in the last column with autowrap on.
enum class Wrap {
  Deferred,   // VT100 and xterm: it waits there; the next glyph goes to the next row
  Immediate,  // SyncTERM and ANSI.SYS: at once to the next row, scrolling on the last
};

struct DecodedCell {
  char32_t glyph = U' ';
  int attr = 0x07;  // foreground in the low four bits, background in the high four
  bool operator==(const DecodedCell&) const = default;
};

struct DecodedScreen {
  static constexpr int kCols = 80, kRows = 25;
  std::array<DecodedCell, kCols * kRows> cells{};
  int scrolls = 0;                    // times output ran off the last row
  std::vector<std::string> unknown;   // sequences and bytes this terminal does not know
  bool alternate = false;             // ?1049
  bool autowrap = true;               // ?7
  bool cursorShown = true;            // ?25
  bool lineDrawing = false;           // ESC ( 0 in force
  // SyncTERM's modes: ?33 blink shows as a bright background, ?35 blink does not blink,
  // ?67 Backspace sends BS (set as SyncTERM starts); ?Pm s saves them, ?Pm u restores.
  bool brightBackgrounds = false;
  bool steadyBlink = false;
  bool backspaceSendsBs = true;
  std::string title;                  // the window title (OSC 2), "" as it was before
  std::vector<std::string> titles;    // titles pushed (CSI 22;0 t), to be popped (CSI 23;0 t)

  const DecodedCell& At(int col, int row) const { return cells[(row - 1) * kCols + (col - 1)]; }
  std::u32string RowText(int row, int left, int right) const;
};

// The screen after `bytes`, read in `charset` (UTF-8 glyphs, CP437 bytes, or ASCII with
// the VT100 line-drawing set).
// `before` is what the terminal was in before the bytes came (a BBS's modes, above all).
DecodedScreen DecodeScreen(std::string_view bytes, Charset charset, Wrap wrap = Wrap::Deferred,
                           const DecodedScreen& before = {});

// True when the bytes hold a glyph of code page 437 encoded as UTF-8. Only these count:
// CP437 bytes themselves may happen to form UTF-8 (═╗ is CD BB, which is U+037B).
bool HasUtf8Glyph(std::string_view bytes);

}  // namespace qn::e2e

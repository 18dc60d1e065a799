// Turns frames of the 80x25 screen into the bytes that show them on an ANSI terminal.
//
// Pure: it builds strings and remembers what it sent, but never writes anywhere, so the
// tests and the benchmark see exactly the bytes the terminal would get.
//
// Each frame after the first sends only the cells that differ from the frame before,
// moves the cursor with the shortest sequence that gets there, and changes the colours
// only when the attribute does. Attributes are shown with 16 foreground and 16 background
// colours; bit 7 is a bright background, never blinking. Characters are CP437, sent in the
// terminal's character set (terminal/charset.h); no control byte ever reaches the terminal
// from a cell.
//
// A CP437 (ANSI-BBS) terminal gets only what such terminals understand: cursor position,
// colours and clearing. No alternate screen and no private modes, so the cursor stays
// visible and autowrap stays on; the writer never relies on where a wrap leaves the cursor.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/charset.h"
#include "platform/terminal.h"

namespace qn {

// How colours are written.
enum class Palette {
  Ansi16,        // 30-37/90-97 and 40-47/100-107
  LinuxConsole,  // the Linux console ignores 90-97/100-107 on many kernels: bold brightens
                 // the foreground, blink the background (it shows blink as a bright background);
                 // ANSI-BBS terminals know only these forms too
};

// The palette for a TERM value: the Linux console's own forms for "linux...", and for
// every terminal that gets the CP437 character set.
Palette PaletteForTerm(std::string_view term, Charset charset = Charset::Utf8);

// Means of saving bytes that only some terminals have. Each is used only for the terminal
// kinds known to have it; every other terminal gets what any ANSI terminal understands.
struct WireMeans {
  // ECH (CSI n X), EL (CSI K) and ED (CSI J) blank cells in the current colours ("back
  // colour erase"), so a run of blanks costs a few bytes instead of one per cell.
  bool eraseInColour = false;
  bool operator==(const WireMeans&) const = default;
};

// The means of a terminal by its TERM: the erase for xterm and its kin and the Linux
// console; nothing inside tmux or GNU screen (`insideMultiplexer`: TMUX or STY is set),
// whatever TERM says, nor for any terminal not checked.
WireMeans WireMeansFor(std::string_view term, bool insideMultiplexer = false);

// The SGR parameters that select an attribute's colours alone, e.g. "97;44".
std::string SgrParams(uint8_t attr, Palette palette);

// Sent once when the program takes the terminal: alternate screen, autowrap off (writing
// the last cell of a row must not wrap, and writing cell 80,25 must not scroll).
inline constexpr std::string_view kEnterScreen = "\x1b[?1049h\x1b[?7l";
// Sent when the terminal is given back: colours reset, the alternate screen cleared for
// terminals that have none, cursor shown, autowrap on, main screen back.
inline constexpr std::string_view kLeaveScreen = "\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?7h\x1b[?1049l";
// A CP437 terminal has no alternate screen to leave: nothing is sent on taking it, and on
// giving it back the screen is cleared in the default colours.
inline constexpr std::string_view kLeaveBbsScreen = "\x1b[0m\x1b[2J\x1b[H";
// The ASCII character set may stop inside the line-drawing set: the ordinary set comes
// back first.
inline constexpr std::string_view kLeaveLineDrawing = "\x1b(B";

// What is sent on taking the terminal and on giving it back, for a character set.
std::string EnterScreen(Charset charset);
std::string LeaveScreen(Charset charset);

class AnsiWriter {
 public:
  explicit AnsiWriter(Palette palette = Palette::Ansi16, Charset charset = Charset::Utf8,
                      LineDrawing lines = LineDrawing::Vt100, WireMeans means = {})
      : palette_(palette), charset_(charset), lines_(lines), means_(means) {}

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
  void Shows(int from, int to, uint8_t ch, uint8_t attr);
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
};

// The writer for a terminal: its TERM, the character set chosen for it, and whether it
// runs inside tmux or GNU screen.
AnsiWriter WriterForTerm(std::string_view term, Charset charset, bool insideMultiplexer = false);

// The one-line notice shown while the terminal is smaller than 80x25.
std::string SizeNoticeText(int cols, int rows);
// The bytes that show it on a terminal of that size: screen cleared, text wrapped at word
// boundaries to the width, cursor hidden (where the character set allows it).
std::string RenderSizeNotice(int cols, int rows, Charset charset = Charset::Utf8);

}  // namespace qn

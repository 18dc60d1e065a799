#include "terminal/ansi_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/cp437.h"

namespace qn {

namespace {

// BIOS colour order is blue, green, red from bit 0; ANSI's is red, green, blue.
constexpr int kAnsiOfBios[8] = {0, 4, 2, 6, 1, 5, 3, 7};

const std::string kCsi = "\x1b[";

std::string Num(int n) { return std::to_string(n); }

// The parts of an SGR for one attribute on a given palette.
struct Colours {
  int fg;        // 30-37 or 90-97
  int bg;        // 40-47 or 100-107
  bool bold;     // Linux console: bright foreground
  bool blink;    // Linux console: bright background
};

Colours ColoursOf(uint8_t attr, Palette palette) {
  const int f = attr & 0x0F;
  const int b = attr >> 4;
  if (palette == Palette::LinuxConsole) {
    return {30 + kAnsiOfBios[f & 7], 40 + kAnsiOfBios[b & 7], (f & 8) != 0, (b & 8) != 0};
  }
  return {(f & 8 ? 90 : 30) + kAnsiOfBios[f & 7], (b & 8 ? 100 : 40) + kAnsiOfBios[b & 7], false, false};
}

std::string Join(const std::vector<int>& params) {
  std::string s;
  for (int p : params) {
    if (!s.empty()) s += ';';
    s += Num(p);
  }
  return s;
}

std::vector<int> FullParams(const Colours& c) {
  std::vector<int> p;
  if (c.bold) p.push_back(1);
  p.push_back(c.fg);
  if (c.blink) p.push_back(5);
  p.push_back(c.bg);
  return p;
}

}  // namespace

std::string SgrParams(uint8_t attr, Palette palette) { return Join(FullParams(ColoursOf(attr, palette))); }

void AnsiWriter::Invalidate() {
  shown_.reset();
  attr_ = -1;
  row_ = col_ = 0;
  cursorShown_ = -1;
  lineSet_ = false;  // every Render ends in the ordinary set
}

void AnsiWriter::PutChar(std::string& out, uint8_t ch) {
  switch (charset_) {
    case Charset::Utf8:
      out += Cp437ToUtf8(ch);
      return;
    case Charset::Cp437:
      out += static_cast<char>(Cp437PrintableForm(ch));
      return;
    case Charset::Ascii:
      break;
  }
  const char line = lines_ == LineDrawing::Vt100 ? Cp437LineDrawingForm(ch) : 0;
  const char c = line != 0 ? line : Cp437AsciiForm(ch);
  // Inside the line-drawing set only the line characters are sent. By the VT100's table
  // the set leaves blanks, digits and capitals alone, but many terminals extend it: tmux
  // draws '-' as an arrow, st and rxvt-unicode draw A..G as arrows and blocks, mlterm
  // every capital and blank as a box.
  if (line != 0 && !lineSet_) {
    out += "\x1b(0";
    lineSet_ = true;
  } else if (line == 0 && lineSet_) {
    out += "\x1b(B";
    lineSet_ = false;
  }
  out += c;
}

// A BBS terminal wraps as soon as the last column is written, so writing the last cell
// of the screen would scroll the whole screen up. Its character is written one cell to
// the left instead and pushed into place by inserting a blank in front of it (ICH); then
// the cell to its left is written again. A terminal without ICH only loses that one cell.
void AnsiWriter::PutLastCellOfScreen(std::string& out, const Frame& frame) {
  const int last = CellOffset(kScreenCols, kScreenRows);
  const int left = CellOffset(kScreenCols - 1, kScreenRows);
  MoveTo(out, kScreenRows, kScreenCols - 1);
  SetAttr(out, frame.cells[last + 1]);
  PutChar(out, frame.cells[last]);
  out += "\b" + kCsi + '@';
  SetAttr(out, frame.cells[left + 1]);
  PutChar(out, frame.cells[left]);
  row_ = kScreenRows;
  col_ = kScreenCols;
}

// BBS terminals know no sequence for the cursor's visibility: it stays shown.
void AnsiWriter::ShowCursor(std::string& out, bool shown) {
  if (charset_ == Charset::Cp437 || cursorShown_ == static_cast<int>(shown)) return;
  out += kCsi + (shown ? "?25h" : "?25l");
  cursorShown_ = shown ? 1 : 0;
}

void AnsiWriter::SetAttr(std::string& out, uint8_t attr) {
  if (attr_ == attr) return;
  const Colours want = ColoursOf(attr, palette_);
  std::vector<int> params;
  if (attr_ < 0) {
    params = FullParams(want);
    if (attr_ != kAttrReset) params.insert(params.begin(), 0);
  } else {
    const Colours have = ColoursOf(static_cast<uint8_t>(attr_), palette_);
    if ((have.bold && !want.bold) || (have.blink && !want.blink)) {
      // Bold and blink can only be switched off together with everything else.
      params = FullParams(want);
      params.insert(params.begin(), 0);
    } else {
      if (want.bold && !have.bold) params.push_back(1);
      if (want.fg != have.fg) params.push_back(want.fg);
      if (want.blink && !have.blink) params.push_back(5);
      if (want.bg != have.bg) params.push_back(want.bg);
    }
  }
  if (!params.empty()) out += kCsi + Join(params) + 'm';
  attr_ = attr;
}

std::string AnsiWriter::MoveSequence(int row, int col) const {
  if (row == row_ && col == col_) return {};
  const bool bbs = charset_ == Charset::Cp437;
  // A move along the row and one along the column, each in its shortest form, or CUP
  // when that is shorter still (or where the cursor is is not known). Drawing a frame asks
  // this for nearly every change, so no list of forms is built.
  std::string along;
  bool canAlong = true;
  const int right = col - col_;
  if (col == col_) {
  } else if (col == 1) {
    along = "\r";
  } else if (col_ > 0 && right > 0) {
    along = kCsi + (right == 1 ? "" : Num(right)) + 'C';
  } else if (col_ > 0 && right >= -3) {
    along.assign(static_cast<std::size_t>(-right), '\b');
  } else if (col_ > 0) {
    along = kCsi + Num(-right) + 'D';
  } else {
    canAlong = false;
  }
  // Cursor horizontal absolute is not ANSI.SYS's: BBS terminals get CUP instead.
  if (!bbs && (!canAlong || along.size() > 3 + Num(col).size())) {
    along = kCsi + (col == 1 ? "" : Num(col)) + 'G';
    canAlong = true;
  }
  std::string cup = row == 1 && col == 1 ? kCsi + "H"
                    : col == 1           ? kCsi + Num(row) + 'H'
                                         : kCsi + Num(row) + ';' + Num(col) + 'H';
  if (!canAlong || (row != row_ && row_ == 0)) return cup;
  const int down = row - row_;
  std::string upDown;
  if (down > 0 && down <= 3 && (!bbs || along == "\r")) {
    // Line feeds keep the column (no newline mode, and output goes untranslated); they
    // never scroll, as the cursor stays above the last row. A BBS terminal gets one only
    // right after a carriage return.
    upDown.assign(static_cast<std::size_t>(down), '\n');
  } else if (down != 0) {
    upDown = kCsi + (down == 1 || down == -1 ? "" : Num(down > 0 ? down : -down)) + (down > 0 ? 'B' : 'A');
  }
  std::string way = along + upDown;
  return way.size() < cup.size() || (way.size() == cup.size() && upDown.empty()) ? way : cup;
}

void AnsiWriter::MoveTo(std::string& out, int row, int col) {
  out += MoveSequence(row, col);
  row_ = row;
  col_ = col;
}

namespace {

// Cells that show as a blank: a space, and character 0, which every character set sends as
// one. (0xFF is a no-break space, a character of its own in UTF-8.)
bool IsBlank(uint8_t ch) { return ch == 0x20 || ch == 0x00; }

// The background nibble of an attribute: all a blank shows.
uint8_t Background(uint8_t attr) { return attr & 0xF0; }

// Cells written again in place of a cursor movement: no more than this many.
constexpr int kMaxRewrite = 8;

}  // namespace

bool AnsiWriter::Differs(const Frame& frame, int at) const {
  if (unknown_[at / 2]) return true;
  const uint8_t ch = frame.cells[at], attr = frame.cells[at + 1];
  // Two blanks show the same when their backgrounds are the same, except in the cursor's
  // cell, whose foreground may colour the cursor.
  if (IsBlank(now_[at]) && IsBlank(ch)) {
    return at == cursorAt_ ? now_[at + 1] != attr : Background(now_[at + 1]) != Background(attr);
  }
  return now_[at] != ch || now_[at + 1] != attr;
}

uint8_t AnsiWriter::KeepingForeground(uint8_t attr) const {
  return attr_ >= 0 ? static_cast<uint8_t>((attr_ & 0x0F) | Background(attr)) : attr;
}

void AnsiWriter::Shows(int from, int to, uint8_t ch, uint8_t attr) {
  for (int at = from; at <= to; at += 2) {
    now_[at] = ch;
    now_[at + 1] = attr;
    unknown_[at / 2] = false;
  }
}

int AnsiWriter::EraseBlanks(std::string& out, const Frame& frame, int row, int col) {
  const int first = CellOffset(col, row);
  const uint8_t back = Background(frame.cells[first + 1]);
  // A blank shows its background alone: the run goes on over blanks of any foreground.
  int lastChanged = col;
  int end = col;
  while (end < kScreenCols) {
    const int at = CellOffset(end + 1, row);
    if (!IsBlank(frame.cells[at]) || Background(frame.cells[at + 1]) != back) break;
    ++end;
    if (Differs(frame, at)) lastChanged = end;
  }
  // To the end of the row EL is shortest; elsewhere ECH covers up to the last changed blank.
  const bool toEnd = end == kScreenCols;
  const int count = (toEnd ? end : lastChanged) - col + 1;
  int through = CellOffset(toEnd ? kScreenCols : lastChanged, row);
  std::string erase = toEnd ? kCsi + "K" : kCsi + (count == 1 ? "" : Num(count)) + 'X';
  // The erase keeps the foreground in force, but the cursor's cell gets its own: the
  // cursor may be drawn in its cell's foreground colour.
  const bool cursorErased = cursorAt_ >= first && cursorAt_ <= through;
  const uint8_t attr = cursorErased ? frame.cells[cursorAt_ + 1] : KeepingForeground(frame.cells[first + 1]);
  std::size_t written = 0;  // what writing the blanks would cost
  for (int c = col; c < col + count; ++c) {
    written += charset_ == Charset::Utf8 ? Cp437ToUtf8(frame.cells[CellOffset(c, row)]).size() : 1;
  }
  // Writing the blanks leaves the cursor behind them; after ECH it takes a move forward to
  // a change right behind them (one further on takes a move either way; after EL the next
  // row is reached the same way either way).
  std::size_t onward = 0;
  if (!toEnd && lastChanged < kScreenCols && Differs(frame, CellOffset(lastChanged + 1, row))) {
    onward = kCsi.size() + Num(count).size() + 1;
  }
  if (erase.size() + onward >= written) return 0;
  if (toEnd && EraseBelowToo(frame, row, attr)) {
    erase = kCsi + "J";
    through = kCellBytes - 2;
  }
  MoveTo(out, row, col);
  SetAttr(out, attr);
  out += erase;
  Shows(first, through, ' ', attr);
  return toEnd ? kScreenCols : lastChanged;
}

// ED from the end of this row on blanks the rows below as well: worth it when a whole row
// below needs these blanks, and it wipes nothing below that already shows right.
bool AnsiWriter::EraseBelowToo(const Frame& frame, int row, uint8_t attr) const {
  // Nearly always the row right below tells at once that it is not worth it.
  if (row == kScreenRows) return false;
  const auto blank = [&](int at) {
    return IsBlank(frame.cells[at]) && Background(frame.cells[at + 1]) == Background(attr) &&
           (at != cursorAt_ || frame.cells[at + 1] == attr);
  };
  for (int c = 1; c <= kScreenCols; ++c) {
    const int at = CellOffset(c, row + 1);
    if (!blank(at) && !Differs(frame, at)) return false;
  }
  bool gain = false;
  for (int r = row + 1; r <= kScreenRows; ++r) {
    bool wholeRow = true, rowChanges = false;
    for (int c = 1; c <= kScreenCols; ++c) {
      const int at = CellOffset(c, r);
      const bool erased = blank(at);
      const bool differs = Differs(frame, at);
      if (!erased && !differs) return false;
      wholeRow = wholeRow && erased;
      rowChanges = rowChanges || differs;
    }
    gain = gain || (wholeRow && rowChanges);
  }
  return gain;
}

bool AnsiWriter::ChangesOnlyUnderCursor(const Frame& frame) const {
  if (cursorShown_ != 1 || !frame.cursorVisible || row_ == 0 || col_ == 0 || frame.cursorRow != row_) return false;
  const int from = std::min(col_, frame.cursorCol), to = std::max(col_, frame.cursorCol);
  for (int at = 0; at < kCellBytes; at += 2) {
    const int row = at / 2 / kScreenCols + 1, col = at / 2 % kScreenCols + 1;
    if (Differs(frame, at) && (row != row_ || col < from || col > to)) return false;
  }
  return true;
}

void AnsiWriter::Advance(std::string& out, const Frame& frame, int row, int col) {
  const std::string move = MoveSequence(row, col);
  if (row == row_ && col_ > 0 && col > col_ && col - col_ <= kMaxRewrite && attr_ >= 0) {
    // Every cell on the way shows what the frame holds by now (unchanged, or written or
    // erased in this pass): writing it again changes nothing but the cursor (and the
    // foreground of a blank, which does not show).
    std::string again;
    const bool lineSet = lineSet_;
    bool sameColours = true;
    for (int c = col_; c < col && sameColours; ++c) {
      const int at = CellOffset(c, row);
      const uint8_t attr = frame.cells[at + 1];
      sameColours = attr == attr_ || (IsBlank(frame.cells[at]) && at != cursorAt_ && Background(attr) == Background(attr_));
      if (sameColours) PutChar(again, frame.cells[at]);
    }
    if (sameColours && again.size() <= move.size()) {
      out += again;
      for (int c = col_; c < col; ++c) Shows(CellOffset(c, row), CellOffset(c, row), frame.cells[CellOffset(c, row)], attr_);
      col_ = col;
      return;
    }
    lineSet_ = lineSet;
  }
  out += move;
  row_ = row;
  col_ = col;
}

std::string AnsiWriter::Render(const Frame& frame) {
  std::string out;
  const bool full = !shown_.has_value();
  cursorAt_ = frame.cursorVisible ? CellOffset(std::clamp(frame.cursorCol, 1, kScreenCols),
                                               std::clamp(frame.cursorRow, 1, kScreenRows))
                                  : -1;
  // A blank that shows the wrong foreground must be written again once the cursor is on it.
  const bool cellsChanged = full || std::memcmp(shown_->cells.data(), frame.cells.data(), kCellBytes) != 0 ||
                            (cursorAt_ >= 0 && Differs(frame, cursorAt_));

  if (cellsChanged) {
    if (full) {
      // Clear with the default colours, so any part of a larger terminal outside the
      // 80x25 screen is blank.
      out += kCsi + "0m" + kCsi + "2J";
      attr_ = kAttrReset;
      row_ = col_ = 0;
      unknown_.set();
    }
    // Hidden while cells are drawn, so it does not flicker across the screen; but not for
    // a typed character, whose drawing takes the cursor no further than echo would.
    if (full || !ChangesOnlyUnderCursor(frame)) ShowCursor(out, false);
    const bool bbs = charset_ == Charset::Cp437;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenCols; ++col) {
        const int at = CellOffset(col, row);
        const uint8_t ch = frame.cells[at];
        const uint8_t attr = frame.cells[at + 1];
        if (!Differs(frame, at)) continue;
        if (bbs && row == kScreenRows && col == kScreenCols) {
          PutLastCellOfScreen(out, frame);
          Shows(CellOffset(kScreenCols - 1, row), at, ch, attr);  // both cells are the frame's
          now_[CellOffset(kScreenCols - 1, row)] = frame.cells[CellOffset(kScreenCols - 1, row)];
          now_[CellOffset(kScreenCols - 1, row) + 1] = frame.cells[CellOffset(kScreenCols - 1, row) + 1];
          continue;
        }
        if (means_.eraseInColour && IsBlank(ch)) {
          if (const int last = EraseBlanks(out, frame, row, col)) {
            col = last;  // the cursor stays where the erase began
            continue;
          }
        }
        Advance(out, frame, row, col);
        SetAttr(out, IsBlank(ch) && at != cursorAt_ ? KeepingForeground(attr) : attr);
        PutChar(out, ch);
        Shows(at, at, ch, static_cast<uint8_t>(attr_));
        // With autowrap off the cursor stays in the last column; where exactly is up to
        // the terminal, so it counts as unknown there. A BBS terminal has already gone
        // on to the next row.
        col_ = col < kScreenCols ? col + 1 : 0;
        if (bbs && col == kScreenCols) row_ = 0;
      }
    }
    if (lineSet_) {
      out += "\x1b(B";
      lineSet_ = false;
    }
  }

  if (frame.cursorVisible) {
    MoveTo(out, std::clamp(frame.cursorRow, 1, kScreenRows), std::clamp(frame.cursorCol, 1, kScreenCols));
  }
  ShowCursor(out, frame.cursorVisible);
  shown_ = frame;
  return out;
}

AnsiWriter WriterForTerm(std::string_view term, Charset charset, const TerminalSigns& signs) {
  return AnsiWriter(ProfileFor(term, charset, signs));
}

std::string SizeNoticeText(int cols, int rows, SizeAdvice advice) {
  // Where the window cannot just be dragged larger, the notice says what gives more rows.
  const char* way = "Please enlarge it.";
  switch (advice) {
    case SizeAdvice::Enlarge: break;
    case SizeAdvice::SyncTerm:
      way = "Hide SyncTERM's status line (syncterm -c), or give this BBS entry the 80x28 screen mode.";
      break;
    case SizeAdvice::Tmux:
      way = "tmux's status line takes a row: give the terminal 26 rows, or turn it off (tmux set -g status off).";
      break;
    case SizeAdvice::LinuxConsole:
      way = "Choose a console font or video mode with 25 rows or more.";
      break;
  }
  return "QNUTILS needs a terminal of at least " + Num(kScreenCols) + "x" + Num(kScreenRows) + "; this one is " +
         Num(cols) + "x" + Num(rows) + ". " + way;
}

std::vector<std::string> SizeNoticeLines(int cols, int rows, SizeAdvice advice) {
  const int width = std::max(cols, 1);
  // Word-wrap to the width; a word longer than the width is cut.
  std::vector<std::string> lines(1);
  const std::string text = SizeNoticeText(cols, rows, advice);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos).substr(0, width);
    pos = end + 1;
    std::string& line = lines.back();
    if (line.empty()) {
      line = word;
    } else if (static_cast<int>(line.size() + 1 + word.size()) <= width) {
      line += ' ' + word;
    } else {
      lines.push_back(word);
    }
  }
  return lines;
}

std::string RenderSizeNotice(int cols, int rows, Charset charset, SizeAdvice advice) {
  const int height = std::max(rows, 1);
  const std::vector<std::string> lines = SizeNoticeLines(cols, rows, advice);
  std::string out = kCsi + "0m" + kCsi + "2J";
  if (charset != Charset::Cp437) out += kCsi + "?25l";
  for (int i = 0; i < static_cast<int>(lines.size()) && i < height; ++i) {
    out += kCsi + Num(i + 1) + ";1H" + lines[i];
  }
  return out;
}

}  // namespace qn

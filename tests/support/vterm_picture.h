// What a terminal shows after the writer's bytes, as an independent terminal emulator
// (libvterm) decodes them, compared cell by cell with the frame the bytes were meant to
// show. Shared by the picture test and its fuzz target.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <vterm.h>

#include "terminal/ansi_writer.h"
#include "platform/cp437.h"
#include "vt100_line_drawing.h"

namespace qn::picture {

// A PC colour (BIOS order) from an ANSI colour index.
inline int PcColour(int ansi) { return (ansi & 8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

// The character a cell must show in a character set.
inline char32_t ExpectedGlyph(uint8_t ch, Charset charset, LineDrawing lines) {
  switch (charset) {
    case Charset::Utf8: return Cp437ToUnicode(ch);
    case Charset::Cp437: return Cp437ToUnicode(Cp437PrintableForm(ch));
    case Charset::Ascii: break;
  }
  const char line = lines == LineDrawing::Vt100 ? Cp437LineDrawingForm(ch) : 0;
  return line != 0 ? Vt100LineGlyph(line) : static_cast<char32_t>(static_cast<unsigned char>(Cp437AsciiForm(ch)));
}

// An 80x25 libvterm screen. A CP437 terminal is modelled by giving libvterm each byte of
// 0x80 and above as the UTF-8 of its CP437 glyph: the writer never sends such a byte
// inside a sequence.
class VtermScreen {
 public:
  explicit VtermScreen(Charset charset) : charset_(charset), vt_(vterm_new(kScreenRows, kScreenCols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermScreen() { vterm_free(vt_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes) {
    std::string in;
    for (char c : bytes) {
      const auto b = static_cast<uint8_t>(c);
      if (charset_ == Charset::Cp437 && b >= 0x80) {
        in += Cp437ToUtf8(b);
      } else {
        in += c;
      }
    }
    vterm_input_write(vt_, in.data(), in.size());
  }

  struct Cell {
    char32_t ch;
    int fg, bg;  // PC colours, -1 for the terminal's default
  };
  // Bright colours of the Linux console palette are bold and blink.
  Cell At(int col, int row, Palette palette) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
    const auto colour = [](const VTermColor& v, bool bright) {
      if (!VTERM_COLOR_IS_INDEXED(&v)) return -1;
      return PcColour(v.indexed.idx + (bright && v.indexed.idx < 8 ? 8 : 0));
    };
    const bool linux = palette == Palette::LinuxConsole;
    return Cell{c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]), colour(c.fg, linux && c.attrs.bold),
                colour(c.bg, linux && c.attrs.blink)};
  }
  // 1-based column and row.
  std::pair<int, int> Cursor() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return {p.col + 1, p.row + 1};
  }

 private:
  Charset charset_;
  VTerm* vt_;
  VTermScreen* screen_;
};

// Every cell (and the cursor, when shown) where the screen differs from the frame, one
// line each; empty when the picture is the same.
inline std::string Differences(const Frame& frame, const VtermScreen& screen, const AnsiWriter& w,
                               LineDrawing lines) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const int at = CellOffset(col, row);
      const char32_t want = ExpectedGlyph(frame.cells[at], w.charset(), lines);
      const int fg = frame.cells[at + 1] & 0x0F, bg = frame.cells[at + 1] >> 4;
      const auto got = screen.At(col, row, w.palette());
      if (got.ch != want || got.fg != fg || got.bg != bg) {
        out += "cell " + std::to_string(col) + "," + std::to_string(row) + ": want U+" + std::to_string(want) + " " +
               std::to_string(fg) + "/" + std::to_string(bg) + ", shows U+" + std::to_string(got.ch) + " " +
               std::to_string(got.fg) + "/" + std::to_string(got.bg) + "\n";
      }
    }
  }
  if (frame.cursorVisible) {
    const auto [col, row] = screen.Cursor();
    if (col != frame.cursorCol || row != frame.cursorRow) {
      out += "cursor at " + std::to_string(col) + "," + std::to_string(row) + ", want " +
             std::to_string(frame.cursorCol) + "," + std::to_string(frame.cursorRow) + "\n";
    }
  }
  return out;
}

// Frames like the program's: a background, windows of one colour with frames, titles and
// text, blank runs, and now and then a cell of anything. Drawn from `bytes` where given
// (the fuzz target), else from the generator.
class FrameMaker {
 public:
  explicit FrameMaker(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  explicit FrameMaker(uint32_t start) : rng_(start), random_(true) {}

  bool exhausted() const { return !random_ && pos_ >= bytes_.size(); }

  int Next(int n) {  // 0..n-1
    if (random_) return static_cast<int>(rng_() % static_cast<uint32_t>(n));
    if (pos_ >= bytes_.size()) return 0;
    return bytes_[pos_++] % n;
  }

  Frame Screen() {
    Frame f;
    const uint8_t back = static_cast<uint8_t>(Next(256));
    const uint8_t fill = Next(2) ? 0x20 : 0x00;
    for (int at = 0; at < kCellBytes; at += 2) {
      f.cells[at] = fill;
      f.cells[at + 1] = back;
    }
    Change(f, 1 + Next(6));
    return f;
  }

  // Windows opened over the frame, or cells scattered on it.
  void Change(Frame& f, int times) {
    for (int i = 0; i < times; ++i) {
      if (Next(4) == 0) {
        for (int n = Next(40); n > 0; --n) Put(f, 1 + Next(80), 1 + Next(25), Any(), static_cast<uint8_t>(Next(256)));
        continue;
      }
      const int left = 1 + Next(80), top = 1 + Next(25);
      const int right = left + Next(81 - left), bottom = top + Next(26 - top);
      const uint8_t attr = static_cast<uint8_t>(Next(256));
      const uint8_t box[] = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xDA, 0xC4, 0xB3, 0xB1, 0xDB};
      for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
          const bool edge = r == top || r == bottom || c == left || c == right;
          Put(f, c, r, edge ? box[Next(sizeof box)] : (Next(3) == 0 ? Any() : 0x20), attr);
        }
      }
    }
    f.cursorVisible = Next(2) == 0;
    f.cursorCol = 1 + Next(80);
    f.cursorRow = 1 + Next(25);
  }

 private:
  uint8_t Any() { return static_cast<uint8_t>(Next(256)); }
  static void Put(Frame& f, int col, int row, uint8_t ch, uint8_t attr) {
    f.cells[CellOffset(col, row)] = ch;
    f.cells[CellOffset(col, row) + 1] = attr;
  }

  std::vector<uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::mt19937 rng_;
  bool random_ = false;
};

}  // namespace qn::picture

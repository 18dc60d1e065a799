// What a terminal shows after the writer's bytes, as an independent terminal emulator
// (libvterm) decodes them, compared cell by cell with the frame the bytes were meant to
// show. Shared by the picture test and its fuzz target.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <vterm.h>

#include "terminal/ansi_writer.h"
#include "platform/cp437.h"
#include "utf8.h"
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

// How a terminal reads what it is sent where it differs from libvterm.
struct Quirks {
  // The line-drawing set as st, rxvt-unicode, tmux and mlterm extend it (ExtendedLineGlyph):
  // what the VT100's table leaves alone, they draw as arrows, blocks or boxes.
  bool extendedLineSet = false;
  // SyncTERM: ECH clamps one short and never erases column 80; DCH loses the character
  // from column 80, so the screen must never be sent one (noted in `faults`). Its private
  // modes as its manual has them: 33 shows blink (SGR 5) as a bright background, 35 stops
  // blink from blinking (SyncTERM's drawing keeps blinking under 33 alone), 67 makes
  // Backspace send BS (else DEL; set at start); CSI ? Pm s saves them, CSI ? Pm u restores
  // what was saved.
  bool syncterm = false;
};

// The glyph st, rxvt-unicode and tmux draw for a character inside the line-drawing set
// where the VT100's table has none (mlterm draws every capital and the blank as an empty
// box); 0 where they all keep the character.
inline char32_t ExtendedLineGlyph(char c) {
  switch (c) {
    case '+': return U'→';
    case ',': return U'←';
    case '-': return U'↑';
    case '.': return U'↓';
    case '0': return U'█';
    case 'A': return U'↑';
    case 'B': return U'↓';
    case 'C': return U'→';
    case 'D': return U'←';
    case 'E': return U'█';
    case 'F': return U'▚';
    case 'G': return U'☃';
    default: return c == ' ' || (c >= 'H' && c <= 'Z') ? U'□' : 0;
  }
}

// An 80x25 libvterm screen. A CP437 terminal is modelled by giving libvterm each byte of
// 0x80 and above as the UTF-8 of its CP437 glyph: the writer never sends such a byte
// inside a sequence. The quirks are modelled by rewriting what libvterm is given.
class VtermScreen {
 public:
  explicit VtermScreen(Charset charset, Quirks quirks = {})
      : charset_(charset), quirks_(quirks), vt_(vterm_new(kScreenRows, kScreenCols)) {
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
      switch (state_) {
        case State::Ground:
          if (b == 0x1B) {
            state_ = State::Esc;
          } else if (charset_ == Charset::Cp437 && b >= 0x80) {
            in += Cp437ToUtf8(b);
          } else if (lineSet_ && quirks_.extendedLineSet && ExtendedLineGlyph(c) != 0) {
            // libvterm decodes UTF-8 whatever set is in force.
            in += Utf8Of(ExtendedLineGlyph(c));
          } else {
            in += c;
          }
          continue;
        case State::Esc:
          state_ = b == '[' ? State::Csi : b == '(' ? State::Designate : b == ']' ? State::Osc : State::Ground;
          if (state_ == State::Csi) {
            csi_.clear();
          } else {
            in += '\x1b';
            in += c;
          }
          continue;
        case State::Designate:
          lineSet_ = c == '0';
          in += c;
          state_ = State::Ground;
          continue;
        case State::Osc:  // ended by BEL or by ST (ESC \)
          if (b == 0x1B) {
            state_ = State::Esc;
          } else {
            in += c;
            if (b == 0x07) state_ = State::Ground;
          }
          continue;
        case State::Csi:
          if (b < 0x40 || b > 0x7E) {
            csi_ += c;
            continue;
          }
          state_ = State::Ground;
          if (quirks_.syncterm && SynctermMode(c)) continue;
          if (quirks_.syncterm && c == 'P') faults += "DCH sent: SyncTERM loses column 80's character\n";
          if (quirks_.syncterm && c == 'X') {
            const std::string ech = SynctermEch(in);
            in += ech;
          } else {
            in += "\x1b[" + csi_ + c;
          }
          continue;
      }
    }
    vterm_input_write(vt_, in.data(), in.size());
  }

  // What the terminal was sent that it would get wrong.
  std::string faults;

  struct Cell {
    char32_t ch;
    int fg, bg;  // PC colours, -1 for the terminal's default
    bool blinks;
  };
  // Bright colours of the Linux console palette are bold and blink: the Linux console
  // shows blink as a bright background; SyncTERM does only under its mode 33, and stops
  // the blinking only under 35.
  Cell At(int col, int row, Palette palette) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
    const auto colour = [](const VTermColor& v, bool bright) {
      if (!VTERM_COLOR_IS_INDEXED(&v)) return -1;
      return PcColour(v.indexed.idx + (bright && v.indexed.idx < 8 ? 8 : 0));
    };
    const bool linux = palette == Palette::LinuxConsole;
    const bool blink = c.attrs.blink != 0;
    const bool brightens = linux && (!quirks_.syncterm || Mode(33));
    const bool blinks = blink && (quirks_.syncterm ? !Mode(35) : !linux);
    return Cell{c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]), colour(c.fg, linux && c.attrs.bold),
                colour(c.bg, brightens && blink), blinks};
  }
  // A SyncTERM private mode as it stands (33, 35 or 67).
  bool Mode(int mode) const {
    for (const auto& [m, on] : modes_) {
      if (m == mode) return on;
    }
    return false;
  }
  // The byte SyncTERM's Backspace key sends now.
  std::string BackspaceKey() const { return Mode(67) ? "\x08" : "\x7f"; }
  // 1-based column and row.
  std::pair<int, int> Cursor() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return {p.col + 1, p.row + 1};
  }

 private:
  enum class State { Ground, Esc, Csi, Designate, Osc };

  // CSI ? Pm h / l / s / u for SyncTERM's own modes: taken in here, as libvterm knows
  // none of them. True when the sequence was one.
  bool SynctermMode(char final) {
    if (csi_.empty() || csi_[0] != '?' || std::string_view("hlsu").find(final) == std::string_view::npos) return false;
    std::vector<int> params;
    int n = 0;
    for (std::size_t i = 1; i <= csi_.size(); ++i) {
      if (i == csi_.size() || csi_[i] == ';') {
        params.push_back(n);
        n = 0;
      } else {
        n = n * 10 + (csi_[i] - '0');
      }
    }
    for (int p : params) {
      if (p != 33 && p != 35 && p != 67) return false;  // some other terminal's mode: libvterm's
    }
    for (std::size_t i = 0; i < modes_.size(); ++i) {
      auto& [mode, on] = modes_[i];
      if (std::find(params.begin(), params.end(), mode) == params.end()) continue;
      switch (final) {
        case 'h': on = true; break;
        case 'l': on = false; break;
        case 's': saved_[i] = on; break;
        case 'u': if (saved_[i]) on = *saved_[i]; break;
      }
    }
    return true;
  }

  // SyncTERM's ECH: the count as it would erase, taken where the cursor is once the bytes
  // before it are in; nothing at all in column 80.
  std::string SynctermEch(std::string& before) {
    vterm_input_write(vt_, before.data(), before.size());
    before.clear();
    int n = 0;
    for (char d : csi_) n = d >= '0' && d <= '9' ? n * 10 + (d - '0') : n;
    const int col = Cursor().first;
    const int count = std::min(std::max(n, 1), kScreenCols - col);
    return count > 0 ? "\x1b[" + std::to_string(count) + "X" : "";
  }

  Charset charset_;
  Quirks quirks_;
  State state_ = State::Ground;
  std::string csi_;      // parameters of the CSI sequence being read
  bool lineSet_ = false;  // ESC ( 0 in force
  // SyncTERM's modes as it starts (67 set: Backspace sends BS), and what CSI ? Pm s saved.
  std::array<std::pair<int, bool>, 3> modes_{{{33, false}, {35, false}, {67, true}}};
  std::array<std::optional<bool>, 3> saved_{};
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
      // A blank shows no foreground, but the cursor may take its cell's.
      const bool cursorCell = frame.cursorVisible && col == frame.cursorCol && row == frame.cursorRow;
      const bool fgShows = want != U' ' || cursorCell;
      // Bit 7 is a bright background, never blinking.
      if (got.ch != want || (fgShows && got.fg != fg) || got.bg != bg || got.blinks) {
        out += "cell " + std::to_string(col) + "," + std::to_string(row) + ": want U+" + std::to_string(want) + " " +
               std::to_string(fg) + "/" + std::to_string(bg) + ", shows U+" + std::to_string(got.ch) + " " +
               std::to_string(got.fg) + "/" + std::to_string(got.bg) + (got.blinks ? " blinking" : "") + "\n";
      }
    }
  }
  out += screen.faults;
  if (frame.cursorVisible) {
    const auto [col, row] = screen.Cursor();
    if (col != frame.cursorCol || row != frame.cursorRow) {
      out += "cursor at " + std::to_string(col) + "," + std::to_string(row) + ", want " +
             std::to_string(frame.cursorCol) + "," + std::to_string(frame.cursorRow) + "\n";
    }
  }
  return out;
}

// A terminal kind: its TERM and the character set it is given.
struct Kind {
  const char* term;
  Charset charset;
};

// Each character set with each palette, line drawing and set of means a terminal gets.
// The fuzz target's seeds (fuzz/corpus/wire_picture) pick a kind by its place here.
inline constexpr Kind kKinds[] = {
    {"xterm-256color", Charset::Utf8},  // erase in colour
    {"vt220", Charset::Utf8},           // nothing beyond plain ANSI
    {"linux", Charset::Utf8},           // bold and blink brighten; erase
    {"ansi", Charset::Cp437},           // CP437 bytes, no erase
    {"xterm", Charset::Ascii},          // VT100 line drawing, erase
    {"vt52", Charset::Ascii},           // plain lines
    {"syncterm", Charset::Cp437},       // CP437 bytes, BBS wrapping, erase within SyncTERM's limits
};

// The writer for a kind, and every way of decoding its bytes that must show the frame:
// the line-drawing set as the VT100 has it and as other terminals extend it, and
// SyncTERM's erase as SyncTERM does it.
class PictureCheck {
 public:
  explicit PictureCheck(const Kind& kind)
      : profile_(ProfileFor(kind.term, kind.charset)), writer_(profile_), lines_(profile_.lines) {
    std::vector<Quirks> decodings{Quirks{}};
    if (kind.charset == Charset::Ascii && lines_ == LineDrawing::Vt100) decodings.push_back({.extendedLineSet = true});
    if (std::string_view(kind.term).starts_with("syncterm")) decodings = {{.syncterm = true}};
    for (const Quirks& q : decodings) {
      screens_.push_back(std::make_unique<VtermScreen>(kind.charset, q));
      screens_.back()->Feed(EnterScreen(profile_));
    }
  }

  // Draws the frame; every difference from it in any decoding, empty when all show it.
  std::string Show(const Frame& frame) {
    const std::string bytes = writer_.Render(frame);
    std::string out;
    for (std::size_t i = 0; i < screens_.size(); ++i) {
      screens_[i]->Feed(bytes);
      const std::string diff = Differences(frame, *screens_[i], writer_, lines_);
      if (!diff.empty()) out += "decoding " + std::to_string(i) + ":\n" + diff;
    }
    return out;
  }

 private:
  TerminalProfile profile_;
  AnsiWriter writer_;
  LineDrawing lines_;
  std::vector<std::unique_ptr<VtermScreen>> screens_;
};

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

/*
 * Replays the bytes once through a private Replay that sorts each byte into an escape sequence, a
 * control byte or a printable glyph, and updates a copy of the starting screen along with its own
 * cursor, colours, saved modes and a deferred-wrap flag. Because DecodeScreen builds a fresh
 * Replay for each call, those start at row 1, column 1, light grey on black, with nothing saved,
 * even when `before` carries modes. Anything not handled is written to `unknown` instead of being
 * dropped. HasUtf8Glyph stands apart: it scans for well-formed UTF-8 whose code point is one of
 * CP437's non-ASCII glyphs.
 */
#include "screen_decoder.h"

#include <algorithm>
#include <cstdint>

#include "platform/cp437.h"

namespace qn::e2e {

namespace {

// BIOS colour of an ANSI colour index (ANSI counts red, green, blue from bit 0).
constexpr int kBiosOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Labels stray bytes in `unknown`; 0x1B gives "byte 1B".
std::string Hex(uint8_t b) {
  const char* digits = "0123456789ABCDEF";
  return std::string("byte ") + digits[b >> 4] + digits[b & 15];
}

class Replay {
 public:
  Replay(Charset charset, Wrap wrap, const DecodedScreen& before) : charset_(charset), wrap_(wrap), s_(before) {}

  // Each branch returns the index just past what it used, so a multi-byte sequence is consumed
  // whole; a sequence cut off at the end returns an index at or beyond the size, which ends the
  // loop.
  DecodedScreen Run(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (b == 0x1B) {
        i = Escape(bytes, i);
      } else if (b < 0x20 || b == 0x7F) {
        Control(b);
        ++i;
      } else {
        i = Glyph(bytes, i);
      }
    }
    return s_;
  }

 private:
  // Bold sets the foreground's bright bit and blink sets bit 7. For example, fg 4 bold on bg 1
  // blink gives (4|8) | ((1|8)<<4) = 0x9C.
  int Attr() const { return (fg_ | (bold_ ? 8 : 0)) | ((bg_ | (blink_ ? 8 : 0)) << 4); }

  void Control(uint8_t b) {
    // Any control byte cancels a deferred wrap, so a CR or LF after column 80 does not also wrap.
    pending_ = false;
    if (b == '\r') {
      col_ = 1;
    } else if (b == '\n') {
      LineFeed();
    } else if (b == '\b') {
      col_ = std::max(1, col_ - 1);
    } else {
      // BEL, TAB and any other control byte outside an OSC are recorded rather than acted on.
      s_.unknown.push_back("control " + Hex(b));
    }
  }

  // Below row 25 the cursor just moves down, keeping its column. On row 25 the screen scrolls
  // instead: the top row is rotated to the bottom and blanked in the colours in force, and the
  // cursor stays on row 25.
  void LineFeed() {
    if (row_ < DecodedScreen::kRows) {
      ++row_;
      return;
    }
    ++s_.scrolls;
    std::rotate(s_.cells.begin(), s_.cells.begin() + DecodedScreen::kCols, s_.cells.end());
    std::fill(s_.cells.end() - DecodedScreen::kCols, s_.cells.end(), DecodedCell{U' ', Attr()});
  }

  std::size_t Glyph(std::string_view bytes, std::size_t i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    char32_t glyph = b;
    std::size_t used = 1;
    if (charset_ == Charset::Cp437) {
      glyph = Cp437ToUnicode(b);
    } else if (b >= 0x80 && charset_ == Charset::Utf8) {
      // The lead byte gives the length, and the following bytes are taken as continuation bytes
      // without checking. For example, E2 95 90 gives 2, then 0x95, then 0x2550.
      const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      glyph = b & (0x3F >> len);
      for (std::size_t k = 1; k < len && i + k < bytes.size(); ++k) glyph = (glyph << 6) | (bytes[i + k] & 0x3F);
      used = len;
    } else if (b >= 0x80) {
      s_.unknown.push_back(Hex(b) + " in ASCII");
      glyph = U'\uFFFD';
    } else if (s_.lineDrawing && b >= 0x5F) {
      glyph = Vt100LineGlyph(static_cast<char>(b));
    }
    Put(glyph);
    return i + used;
  }

  // With Deferred, a glyph written in column 80 leaves the cursor there and marks the wrap
  // pending, and the next glyph first does CR LF. With Immediate, the wrap happens at once and
  // scrolls on row 25. With autowrap off, later glyphs overwrite column 80.
  void Put(char32_t glyph) {
    if (pending_) {
      pending_ = false;
      col_ = 1;
      LineFeed();
    }
    s_.cells[(row_ - 1) * DecodedScreen::kCols + (col_ - 1)] = {glyph, Attr()};
    if (col_ < DecodedScreen::kCols) {
      ++col_;
    } else if (s_.autowrap && wrap_ == Wrap::Immediate) {
      col_ = 1;
      LineFeed();
    } else if (s_.autowrap) {
      pending_ = true;
    }
  }

  // Returns the index after the sequence.
  std::size_t Escape(std::string_view bytes, std::size_t i) {
    pending_ = false;
    // ESC ( needs its third byte here. If it is cut off after the "(", it falls through to the
    // last check and its first two bytes are recorded.
    if (i + 2 < bytes.size() && bytes[i + 1] == '(') {
      if (bytes[i + 2] == '0' || bytes[i + 2] == 'B') {
        s_.lineDrawing = bytes[i + 2] == '0';
      } else {
        s_.unknown.push_back(std::string(bytes.substr(i, 3)));
      }
      return i + 3;
    }
    // Only a BEL-ended title set (2;) is kept. Any other OSC is recorded, and one with no BEL
    // swallows the rest of the bytes.
    if (i + 1 < bytes.size() && bytes[i + 1] == ']') {  // OSC, ended by BEL
      const std::size_t end = bytes.find('\a', i);
      const std::string_view osc = bytes.substr(i + 2, end == std::string_view::npos ? end : end - i - 2);
      if (end != std::string_view::npos && osc.starts_with("2;")) {
        s_.title = osc.substr(2);
      } else {
        s_.unknown.push_back(std::string(bytes.substr(i, end == std::string_view::npos ? end : end - i + 1)));
      }
      return end == std::string_view::npos ? bytes.size() : end + 1;
    }
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      s_.unknown.push_back(std::string(bytes.substr(i, 2)));
      return i + 2;
    }
    // The parameters run up to the first byte in 0x40–0x7E, which is the final byte.
    std::size_t j = i + 2;
    while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
    if (j >= bytes.size()) {
      s_.unknown.push_back("cut-off " + std::string(bytes.substr(i)));
      return j;
    }
    Csi(std::string(bytes.substr(i + 2, j - i - 2)), bytes[j], std::string(bytes.substr(i, j - i + 1)));
    return j + 1;
  }

  // Parameters map to numbers like this: empty gives {0}, "5;" gives {5, 0} and "1;31" gives {1,
  // 31}, so an omitted parameter reads as 0.
  static std::vector<int> Numbers(const std::string& params) {
    std::vector<int> n(1, 0);
    for (char c : params) {
      if (c == ';') {
        n.push_back(0);
      } else {
        n.back() = n.back() * 10 + (c - '0');
      }
    }
    return n;
  }

  void Csi(const std::string& params, char final, const std::string& whole) {
    if (!params.empty() && params[0] == '?') {
      PrivateModes(Numbers(params.substr(1)), final, whole);
      return;
    }
    const std::vector<int> n = Numbers(params);
    // A parameter of 0 or none counts as 1, so "CSI A" moves up one row.
    const int count = std::max(1, n[0]);
    switch (final) {
      // For example, "CSI 5;10H" goes to row 5, column 10, and a bare "CSI H" goes to 1,1; values
      // out of range are clamped to the screen.
      case 'H': row_ = std::clamp(count, 1, DecodedScreen::kRows);
                col_ = std::clamp(n.size() > 1 ? std::max(1, n[1]) : 1, 1, DecodedScreen::kCols); break;
      case 'G': col_ = std::clamp(count, 1, DecodedScreen::kCols); break;
      case 'A': row_ = std::max(1, row_ - count); break;
      case 'B': row_ = std::min(DecodedScreen::kRows, row_ + count); break;
      case 'C': col_ = std::min(DecodedScreen::kCols, col_ + count); break;
      case 'D': col_ = std::max(1, col_ - count); break;
      case '@': InsertBlanks(count); break;
      case 't': WindowOp(n, whole); break;
      case 'm': Sgr(n, whole); break;
      case 'J':
        // Mode 2 clears everything and leaves the cursor where it is. Erasing above the cursor (1)
        // is not known here.
        if (n[0] == 2) {
          s_.cells.fill(DecodedCell{U' ', Attr()});
        } else if (n[0] == 0) {  // from the cursor to the end of the screen
          // Cells are indexed flat, row by row; row 2, column 3 is index 82.
          Blank((row_ - 1) * DecodedScreen::kCols + (col_ - 1), DecodedScreen::kCols * DecodedScreen::kRows);
        } else {
          s_.unknown.push_back(whole);
        }
        break;
      case 'K':  // from the cursor to the end of the row
        if (n[0] == 0) {
          Blank((row_ - 1) * DecodedScreen::kCols + (col_ - 1), row_ * DecodedScreen::kCols);
        } else {
          s_.unknown.push_back(whole);
        }
        break;
      case 'X': {  // that many cells from the cursor, within the row
        const int from = (row_ - 1) * DecodedScreen::kCols + (col_ - 1);
        Blank(from, std::min(from + count, row_ * DecodedScreen::kCols));
        break;
      }
      default: s_.unknown.push_back(whole);
    }
  }

  // CSI ? Pm h / l, and SyncTERM's save (s) and restore (u) of its own modes.
  void PrivateModes(const std::vector<int>& modes, char final, const std::string& whole) {
    const bool on = final == 'h';
    for (int mode : modes) {
      bool* flag = mode == 33   ? &s_.brightBackgrounds
                   : mode == 35 ? &s_.steadyBlink
                   : mode == 67 ? &s_.backspaceSendsBs
                                : nullptr;
      // Save and restore apply only to the three SyncTERM flags. A first save adds an entry and
      // later saves overwrite it, and a restore with nothing saved leaves the flag alone.
      if (flag && (final == 's' || final == 'u')) {
        auto saved = std::find_if(saved_.begin(), saved_.end(), [&](const auto& m) { return m.first == mode; });
        if (final == 's') {
          if (saved == saved_.end()) saved = saved_.insert(saved_.end(), {mode, *flag});
          saved->second = *flag;
        } else if (saved != saved_.end()) {
          *flag = saved->second;
        }
      } else if (final != 'h' && final != 'l') {
        s_.unknown.push_back(whole);
      } else if (flag) {
        *flag = on;
      } else if (mode == 1049) {
        s_.alternate = on;
      } else if (mode == 7) {
        s_.autowrap = on;
      } else if (mode == 25) {
        s_.cursorShown = on;
      } else {
        s_.unknown.push_back(whole);
      }
    }
  }

  // The title stack, and a request for a size (which a pty cannot grant).
  void WindowOp(const std::vector<int>& n, const std::string& whole) {
    // 22;0 pushes the title and 23;0 pops it. A pop on an empty stack is recorded. A size request
    // (8;rows;cols) is accepted silently, since the pty's size cannot change.
    if (n.size() == 2 && n[0] == 22 && n[1] == 0) {
      s_.titles.push_back(s_.title);
    } else if (n.size() == 2 && n[0] == 23 && n[1] == 0 && !s_.titles.empty()) {
      s_.title = s_.titles.back();
      s_.titles.pop_back();
    } else if (n.size() != 3 || n[0] != 8) {
      s_.unknown.push_back(whole);
    }
  }

  // Cells [from, to) erased in the colours in force; the cursor stays.
  void Blank(int from, int to) {
    std::fill(s_.cells.begin() + from, s_.cells.begin() + to, DecodedCell{U' ', Attr()});
    pending_ = false;
  }

  // Shifts the rest of the row right, and cells pushed past column 80 are lost. The count is
  // capped at the room left: at column 78, a count of 5 becomes 3.
  void InsertBlanks(int count) {
    auto rowStart = s_.cells.begin() + (row_ - 1) * DecodedScreen::kCols;
    auto at = rowStart + (col_ - 1);
    auto rowEnd = rowStart + DecodedScreen::kCols;
    const int room = static_cast<int>(rowEnd - at);
    count = std::min(count, room);
    std::move_backward(at, rowEnd - count, rowEnd);
    std::fill(at, at + count, DecodedCell{U' ', Attr()});
  }

  // Each code is applied in order, so "0;1;31" resets and then sets bright red. Each unknown code
  // records the whole sequence once more.
  void Sgr(const std::vector<int>& codes, const std::string& whole) {
    for (int c : codes) {
      if (c == 0) {
        fg_ = 7;
        bg_ = 0;
        bold_ = blink_ = false;
      } else if (c == 1) {
        bold_ = true;
      } else if (c == 5) {
        blink_ = true;
      } else if (c == 22) {
        bold_ = false;
      } else if (c == 25) {
        blink_ = false;
      } else if (c >= 30 && c <= 37) {
        fg_ = kBiosOfAnsi[c - 30];
      } else if (c >= 90 && c <= 97) {
        fg_ = 8 | kBiosOfAnsi[c - 90];
      } else if (c >= 40 && c <= 47) {
        bg_ = kBiosOfAnsi[c - 40];
      } else if (c >= 100 && c <= 107) {
        bg_ = 8 | kBiosOfAnsi[c - 100];
      } else if (c == 39) {
        fg_ = 7;
      } else if (c == 49) {
        bg_ = 0;
      } else {
        s_.unknown.push_back(whole);
      }
    }
  }

  Charset charset_;
  Wrap wrap_;
  DecodedScreen s_;
  std::vector<std::pair<int, bool>> saved_;  // SyncTERM's saved modes
  int row_ = 1, col_ = 1;
  bool pending_ = false;  // a deferred wrap waits for the next glyph
  int fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false;
};

}  // namespace

std::u32string DecodedScreen::RowText(int row, int left, int right) const {
  std::u32string s;
  for (int col = left; col <= right; ++col) s += At(col, row).glyph;
  return s;
}

DecodedScreen DecodeScreen(std::string_view bytes, Charset charset, Wrap wrap, const DecodedScreen& before) {
  return Replay(charset, wrap, before).Run(bytes);
}

// Each lead byte from C2 to F4 is tried in turn. The sequence must fit in the bytes and every
// continuation byte must be 10xxxxxx; then the code point must be at least 0x80 and match one of
// CP437's glyphs. For example, E2 95 90 decodes to U+2550, which is CP437's 0xCD.
bool HasUtf8Glyph(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b < 0xC2 || b > 0xF4) continue;
    const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (i + len > bytes.size()) continue;
    char32_t cp = b & (0x3F >> len);
    bool whole = true;
    for (std::size_t k = 1; k < len; ++k) {
      const auto c = static_cast<uint8_t>(bytes[i + k]);
      whole = whole && (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!whole) continue;
    // This is a linear search of all 256 bytes for each candidate code point.
    for (int glyph = 0; glyph < 256; ++glyph) {
      if (cp >= 0x80 && Cp437ToUnicode(static_cast<uint8_t>(glyph)) == cp) return true;
    }
  }
  return false;
}

}  // namespace qn::e2e

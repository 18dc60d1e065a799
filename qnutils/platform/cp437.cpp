/*
 * Converts between CP437 bytes and Unicode through one 256-entry table of UTF-8 glyph strings,
 * with ASCII and VT100 line-drawing substitute tables indexed by byte. Byte-to-Unicode lookups
 * decode the table entry directly. The reverse direction searches a sorted array of (code point,
 * byte) pairs, built on first use, with lower_bound. NextUtf8 is a validating decoder for outside
 * text, while DecodeUtf8 checks nothing and is only given the table's own strings.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qn {

namespace {

// One glyph per byte, rows of 16.
constexpr std::array<std::string_view, 256> kGlyphs = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};

// The nearest ASCII character of each byte, rows of 16. Letters lose their accents, Greek
// letters become their Latin ones, lines become + - |, shades and blocks '#'.
constexpr std::string_view kAsciiForms =
    " oO*****#o#mfdd*"
    "><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    ":##|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
// Each static_assert ties a string's length to the byte range that indexes it, so a dropped
// character fails to compile instead of shifting every later entry.
static_assert(kAsciiForms.size() == 256);

// The VT100 line-drawing character of each box-drawing byte 0xB3..0xDA, by the sides its
// lines leave from: x up-down, q left-right, l ┌, k ┐, m └, j ┘, t ├, u ┤, w ┬, v ┴, n ┼.
constexpr uint8_t kFirstLineByte = 0xB3;
constexpr std::string_view kLineDrawingForms =
    "xuuukkuxkjjjk"      // B3..BF
    "mvwtqnttmlvwtqnv"   // C0..CF
    "vwwmmllnnjl";       // D0..DA
// 0xDA - 0xB3 + 1 = 40 characters; Cp437LineDrawingForm bounds its index by this size.
static_assert(kLineDrawingForms.size() == 0xDA - kFirstLineByte + 1);

// Takes the length from the lead byte's high bits and checks neither the continuation bytes nor
// the string's size. E.g. for a lead >= 0xE0, extra is 2, the lead keeps its low 4 bits (0x3F >> 2
// = 0x0F), and 6 bits are shifted in from each of the next two bytes.
char32_t DecodeUtf8(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return b0;
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : 1;
  char32_t cp = b0 & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}

// Pairs sort by code point, then by byte, so when several bytes share a glyph, lower_bound on {cp,
// 0} lands on the smallest of them.
struct ReverseMap {
  std::array<std::pair<char32_t, uint8_t>, 256> entries{};
  ReverseMap() {
    for (int b = 0; b < 256; ++b) entries[b] = {DecodeUtf8(kGlyphs[b]), static_cast<uint8_t>(b)};
    std::sort(entries.begin(), entries.end());
  }
};

// A function-local static: built on the first call, and the language makes that initialization
// happen once even with concurrent callers.
const ReverseMap& Reverse() {
  static const ReverseMap map;
  return map;
}

}  // namespace

std::string_view Cp437ToUtf8(uint8_t byte) { return kGlyphs[byte]; }

char32_t Cp437ToUnicode(uint8_t byte) { return DecodeUtf8(kGlyphs[byte]); }

std::optional<uint8_t> UnicodeToCp437(char32_t cp) {
  // Control code points and DEL map to the byte of the same value, and printable ASCII passes
  // through on the next line, so only cp >= 0x80 reaches the search.
  if (cp < 0x20 || cp == 0x7F) return static_cast<uint8_t>(cp);
  if (cp < 0x7F) return static_cast<uint8_t>(cp);
  const auto& e = Reverse().entries;
  auto it = std::lower_bound(e.begin(), e.end(), std::pair<char32_t, uint8_t>{cp, 0});
  // A hit on a byte below 0x20 is one of the picture glyphs, which have no typed form, so only
  // 0x7F and bytes from 0x80 up are accepted. A code point on no byte gives nothing.
  if (it != e.end() && it->first == cp && (it->second >= 0x80 || it->second == 0x7F)) return it->second;
  return std::nullopt;
}

std::string Cp437TextToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) out += Cp437ToUtf8(static_cast<uint8_t>(c));
  return out;
}

uint8_t Cp437PrintableForm(uint8_t byte) {
  switch (byte) {
    case 0x07: return 0xF9;  // • as ∙
    case 0x08: case 0x0A: return 0xDB;  // ◘ ◙ as █
    case 0x16: return 0xDC;  // ▬ as ▄
    case 0x1C: return 0xC0;  // ∟ as └
    default: break;
  }
  // Only control bytes (below 0x20, and 0x7F) are replaced through the ASCII table, after the
  // cases above have picked a closer CP437 form. Every other byte is returned as is.
  return byte < 0x20 || byte == 0x7F ? static_cast<uint8_t>(kAsciiForms[byte]) : byte;
}

char Cp437AsciiForm(uint8_t byte) { return kAsciiForms[byte]; }

char Cp437LineDrawingForm(uint8_t byte) {
  // Bytes outside 0xB3..0xDA give 0: e.g. 0xDB gives index 40, equal to the size, and is rejected.
  if (byte < kFirstLineByte || byte - kFirstLineByte >= static_cast<int>(kLineDrawingForms.size())) return 0;
  return kLineDrawingForms[byte - kFirstLineByte];
}

// The caller must have i < s.size(). Only j moves while continuation bytes are checked, so i is
// advanced past the sequence on success and stays put on every failure.
std::optional<char32_t> NextUtf8(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<uint8_t>(s[i]);
  if (lead < 0x80) return ++i, lead;
  int extra = 0;
  char32_t cp = 0, lowest = 0;
  // A lead of 0x80..0xBF (a continuation byte) or of 0xF8 and up matches no branch and gives
  // nothing.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1Fu, lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0Fu, lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07u, lowest = 0x10000;
  } else {
    return std::nullopt;
  }
  std::size_t j = i + 1;
  for (; extra > 0; --extra, ++j) {
    if (j == s.size() || (static_cast<uint8_t>(s[j]) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (static_cast<uint8_t>(s[j]) & 0x3Fu);
  }
  // lowest rejects overlong forms: e.g. C0 80 decodes to 0, but a two-byte form must give at least
  // 0x80.
  if (cp < lowest || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return std::nullopt;
  i = j;
  return cp;
}

}  // namespace qn

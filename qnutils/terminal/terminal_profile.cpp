#include "terminal/terminal_profile.h"

#include <array>

namespace qn {

namespace {

const std::string kCsi = "\x1b[";

// The names a terminal's entries take: the bare name, or the name with a colour count.
bool OfFamily(std::string_view term, std::string_view name) {
  if (term == name) return true;
  if (!term.starts_with(name) || term.size() <= name.size() || term[name.size()] != '-') return false;
  const std::string_view suffix = term.substr(name.size() + 1);
  for (std::string_view colours : {"color", "16color", "88color", "256color", "direct"}) {
    if (suffix == colours) return true;
  }
  return false;
}

bool IsLinuxConsole(std::string_view term) { return term == "linux" || term.starts_with("linux-"); }

// Terminals whose erase fills with the current background, each seen doing it: xterm
// itself (the terminals that take its name without being it, kitty above all, do not
// promise it), the VTE terminals (GNOME Terminal, xfce4-terminal ...: TERM=vte..., or
// xterm-256color), konsole, PuTTY (its "erase with background colour" is on by default),
// the Linux console, and SyncTERM (whose ECH the writer never lets reach column 80).
bool EraseChecked(std::string_view term) {
  constexpr std::array<std::string_view, 5> kFamilies = {"xterm", "vte", "gnome", "konsole", "putty"};
  for (std::string_view family : kFamilies) {
    if (OfFamily(term, family)) return true;
  }
  return IsLinuxConsole(term) || term.starts_with("syncterm");
}

}  // namespace

Palette PaletteForTerm(std::string_view term, Charset charset) {
  return charset == Charset::Cp437 || term.starts_with("linux") ? Palette::LinuxConsole : Palette::Ansi16;
}

WireMeans WireMeansFor(std::string_view term, bool insideMultiplexer, TerminfoBce bce) {
  // Inside tmux or GNU screen the multiplexer is the terminal whatever TERM says: screen
  // erases in the default colours, and tmux erases in colour but the cells it erases at a
  // row's end cannot be read back from it (capture-pane drops them), so it is left unchecked.
  return WireMeans{!insideMultiplexer && EraseChecked(term) && bce.value_or(true)};
}

TerminalProfile ProfileFor(std::string_view term, Charset charset, bool insideMultiplexer, TerminfoBce bce) {
  TerminalProfile p;
  p.charset = charset;
  p.palette = PaletteForTerm(term, charset);
  p.lines = LineDrawingForTerm(term);
  p.means = WireMeansFor(term, insideMultiplexer, bce);
  p.brightBackgroundMode = term.starts_with("syncterm");
  // A BBS terminal takes no sequence it does not know quietly; the Linux console has no
  // title and cannot change its size on request.
  const bool bbs = charset == Charset::Cp437 || IsCp437Term(term);
  p.title = !bbs && !insideMultiplexer && term.starts_with("xterm");
  p.resizeRequests = !bbs && !IsLinuxConsole(term);
  p.delIsDelete = IsCp437Term(term);
  return p;
}

std::string EnterScreen(const TerminalProfile& profile, std::string_view title) {
  std::string out;
  if (profile.charset != Charset::Cp437) out += kEnterScreen;
  if (profile.brightBackgroundMode) out += kCsi + "?33h";
  if (profile.title && !title.empty()) {
    // The old title is pushed on the terminal's title stack, to be popped at the end.
    out += kCsi + "22;0t\x1b]2;" + TitleText(title, profile.charset) + '\a';
  }
  return out;
}

std::string LeaveScreen(const TerminalProfile& profile, bool titleSet) {
  std::string out;
  if (profile.title && titleSet) out += kCsi + "23;0t";
  if (profile.brightBackgroundMode) out += kCsi + "?33l";
  switch (profile.charset) {
    case Charset::Cp437: return out + std::string(kLeaveBbsScreen);
    case Charset::Ascii: out += kLeaveLineDrawing; break;
    case Charset::Utf8: break;
  }
  return out + std::string(kLeaveScreen);
}

std::string ResizeRequest(int cols, int rows) {
  return kCsi + "8;" + std::to_string(rows) + ';' + std::to_string(cols) + 't';
}

std::string TitleText(std::string_view path, Charset charset) {
  std::string out;
  std::size_t i = 0;
  while (i < path.size()) {
    const auto b = static_cast<uint8_t>(path[i]);
    if (b >= 0x20 && b < 0x7F) {
      out += path[i++];
      continue;
    }
    // A whole UTF-8 character from U+00A0 on (below it are the C1 controls), in its
    // shortest form and no surrogate.
    std::size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (charset != Charset::Utf8 || i + len > path.size()) len = 0;
    char32_t cp = len == 0 ? 0 : b & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
      const auto c = static_cast<uint8_t>(path[i + k]);
      if ((c & 0xC0) != 0x80) len = 0;
      cp = (cp << 6) | (c & 0x3F);
    }
    const char32_t least = len == 2 ? 0xA0 : len == 3 ? 0x800 : 0x10000;
    if (len == 0 || cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      out += '?';
      ++i;
      continue;
    }
    out.append(path.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace qn

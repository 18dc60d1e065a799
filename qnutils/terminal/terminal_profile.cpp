#include "terminal/terminal_profile.h"

#include <array>

#include "platform/cp437.h"

namespace qn {

namespace {

const std::string kControlIntro = "\x1b[";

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

TerminalSigns SignsFrom(const std::function<bool(const char*)>& isSet) {
  TerminalSigns s;
  s.tmux = isSet("TMUX");
  s.screen = isSet("STY");
  s.konsole = isSet("KONSOLE_VERSION");
  for (const char* name : {"XTERM_VERSION", "VTE_VERSION", "KONSOLE_VERSION", "KITTY_WINDOW_ID", "MLTERM"}) {
    s.titleStack = s.titleStack || isSet(name);
  }
  return s;
}

TerminalProfile ProfileFor(std::string_view term, Charset charset, const TerminalSigns& signs, TerminfoBce bce) {
  TerminalProfile p;
  p.charset = charset;
  p.palette = PaletteForTerm(term, charset);
  p.lines = LineDrawingForTerm(term);
  p.means = WireMeansFor(term, signs.insideMultiplexer(), bce);
  const bool syncterm = term.starts_with("syncterm");
  p.synctermModes = syncterm;
  // A BBS terminal takes no sequence it does not know quietly; the Linux console has no
  // title and cannot change its size on request; konsole would hide the top row.
  const bool bbs = charset == Charset::Cp437 || IsCp437Term(term);
  p.title = !bbs && !signs.insideMultiplexer() && signs.titleStack && term.starts_with("xterm");
  p.resizeRequests = !bbs && !IsLinuxConsole(term) && !signs.konsole;
  p.delIsDelete = IsCp437Term(term);
  p.sizeAdvice = signs.tmux             ? SizeAdvice::Tmux
                 : syncterm             ? SizeAdvice::SyncTerm
                 : IsLinuxConsole(term) ? SizeAdvice::LinuxConsole
                                        : SizeAdvice::Enlarge;
  return p;
}

std::string EnterScreen(const TerminalProfile& profile, std::string_view title) {
  std::string out;
  if (profile.charset != Charset::Cp437) out += kEnterScreen;
  // Saved first, so the end gives back what the host had, not what SyncTERM starts with.
  if (profile.synctermModes) {
    const std::string modes = kControlIntro + '?' + std::string(kSynctermModes);
    out += modes + 's' + modes + 'h';
  }
  if (profile.title && !title.empty()) {
    // The old title is pushed on the terminal's title stack, to be popped at the end.
    out += kControlIntro + "22;0t\x1b]2;" + TitleText(title, profile.charset) + '\a';
  }
  return out;
}

std::string LeaveScreen(const TerminalProfile& profile, bool titleSet) {
  std::string out;
  if (profile.title && titleSet) out += kControlIntro + "23;0t";
  if (profile.synctermModes) out += kControlIntro + '?' + std::string(kSynctermModes) + 'u';
  switch (profile.charset) {
    case Charset::Cp437: return out + std::string(kLeaveBbsScreen);
    case Charset::Ascii: out += kLeaveLineDrawing; break;
    case Charset::Utf8: break;
  }
  return out + std::string(kLeaveScreen);
}

std::string ResizeRequest(int cols, int rows) {
  return kControlIntro + "8;" + std::to_string(rows) + ';' + std::to_string(cols) + 't';
}

std::string TitleText(std::string_view path, Charset charset) {
  std::string out;
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t at = i;
    const auto b = static_cast<uint8_t>(path[i]);
    // Printable ASCII, and where the title is UTF-8 a whole character from U+00A0 on
    // (below it are the controls, C1 included); anything else shows as '?'.
    const auto cp = b >= 0x20 && b < 0x7F        ? std::optional<char32_t>(path[i++])
                    : charset == Charset::Utf8 ? NextUtf8(path, i)
                                               : std::nullopt;
    if (cp && ((*cp >= 0x20 && *cp < 0x7F) || *cp >= 0xA0)) {
      out.append(path.substr(at, i - at));
    } else {
      out += '?';
      i = at + 1;
    }
  }
  return out;
}

}  // namespace qn

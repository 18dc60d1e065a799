// What QNUTILS does differently from one terminal to another, decided once at start from
// TERM, the character set, what the environment tells of the terminal (tmux or GNU screen
// in between, the variables terminal programs set), and what the system's terminfo entry
// for TERM says of erasing.
//
// Pure: the real terminal looks the terminfo entry up and hands the answer in, so the
// tests and the benchmark decide the same way without depending on this machine's entries.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/charset.h"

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
  // colour erase"), so a run of blanks costs a few bytes instead of one per cell. The
  // writer sends ECH only for runs that end before the last column (a run to the row's
  // end gets EL): SyncTERM's ECH never erases column 80.
  bool eraseInColour = false;
  bool operator==(const WireMeans&) const = default;
};

// What the terminfo entry of TERM says of back colour erase (its `bce` flag); nullopt
// when this system has no entry for TERM, as it often has none for the sysop's terminal
// at the far end of an SSH login.
using TerminfoBce = std::optional<bool>;

// The means of a terminal by its TERM. The erase goes only to terminals whose erase was
// checked: xterm, the VTE terminals, konsole, PuTTY, the Linux console and SyncTERM; and
// where TERM has a terminfo entry, only if the entry has bce too. Nothing inside tmux or
// GNU screen (`insideMultiplexer`: TMUX or STY is set), whatever TERM says.
WireMeans WireMeansFor(std::string_view term, bool insideMultiplexer = false, TerminfoBce bce = std::nullopt);

// What the environment tells of the terminal beyond TERM: the variables terminal programs
// and multiplexers set in the sessions they start. None of them crosses an SSH login, so
// a sysop at the far end of one gets what every terminal can take.
struct TerminalSigns {
  bool tmux = false;    // TMUX
  bool screen = false;  // STY: GNU screen
  // A terminal seen giving the window title back from its title stack: xterm
  // (XTERM_VERSION), the VTE terminals (VTE_VERSION), konsole, kitty (KITTY_WINDOW_ID) and
  // mlterm (MLTERM). pterm and qterminal, which set none of these, have no title stack.
  bool titleStack = false;
  // KONSOLE_VERSION: konsole makes the tty as large as a resize request asks but leaves
  // its window as it was, so the top row is hidden.
  bool konsole = false;
  bool insideMultiplexer() const { return tmux || screen; }
};

// The signs, `isSet` telling whether an environment variable is set and not empty.
TerminalSigns SignsFrom(const std::function<bool(const char*)>& isSet);

// What the too-small notice tells the sysop to do, where the terminal cannot be asked to
// grow or is known not to.
enum class SizeAdvice {
  Enlarge,       // the window can be made larger by hand
  SyncTerm,      // its status line leaves 24 rows: hide it, or a screen mode with more
  Tmux,          // a pane cannot grow: its status line takes a row
  LinuxConsole,  // the rows come from the font and video mode
};

struct TerminalProfile {
  Charset charset = Charset::Utf8;
  Palette palette = Palette::Ansi16;
  LineDrawing lines = LineDrawing::Vt100;
  WireMeans means;
  // SyncTERM's private modes, each saved before it is set and restored at the end (CSI ?
  // Pm s ... CSI ? Pm u), so a BBS that had one on or off gets it back as it was: blink
  // shows as a bright background (33) that does not blink (35; with 33 alone SyncTERM
  // keeps blinking the text), and Backspace sends BS (67), whatever the host left it at.
  bool synctermModes = false;
  // The window title is set while the program runs and the old one put back after
  // (xterm's title stack): only terminals of the xterm family known to keep the stack,
  // not through a multiplexer.
  bool title = false;
  // The terminal may be asked to resize itself (CSI 8 ; rows ; cols t).
  bool resizeRequests = false;
  // BBS terminals send Backspace as 0x08, so their 0x7F is the Delete key.
  bool delIsDelete = false;
  SizeAdvice sizeAdvice = SizeAdvice::Enlarge;
};

TerminalProfile ProfileFor(std::string_view term, Charset charset, const TerminalSigns& signs = {},
                           TerminfoBce bce = std::nullopt);

// The SyncTERM private modes QNUTILS sets (see `synctermModes`).
inline constexpr std::string_view kSynctermModes = "33;35;67";

// Sent when the program takes the terminal: alternate screen, autowrap off (writing the
// last cell of a row must not wrap, and writing cell 80,25 must not scroll).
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

// What is sent on taking the terminal and on giving it back. `title` (the game directory)
// goes into the window title where the profile allows it; empty for none.
std::string EnterScreen(const TerminalProfile& profile, std::string_view title = {});
std::string LeaveScreen(const TerminalProfile& profile, bool titleSet = false);

// Asks the terminal to take this size.
std::string ResizeRequest(int cols, int rows);

// A directory's path as a title shows it: every byte that is not part of a printable
// character of the character set (control bytes above all, which could end the title and
// start a sequence of their own) becomes '?'.
std::string TitleText(std::string_view path, Charset charset);

}  // namespace qn

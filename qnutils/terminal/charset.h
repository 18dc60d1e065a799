// Which character set the sysop's terminal shows, chosen once when the program starts.
//
// The screen is CP437 whatever the terminal is; the character set only decides how its
// cells travel: as UTF-8 glyphs, as the CP437 bytes themselves (BBS terminals such as
// SyncTERM), or as plain ASCII (terminals in a locale that is not UTF-8).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qn {

enum class Charset {
  Utf8,   // every cell as the UTF-8 bytes of its glyph
  Cp437,  // every cell as its CP437 byte; only what ANSI-BBS terminals understand
  Ascii,  // nothing above 0x7F: lines through the VT100 line-drawing set, the rest approximated
};

// How the ASCII character set draws box lines.
enum class LineDrawing {
  Vt100,  // ESC ( 0 ... ESC ( B, single lines only
  Plain,  // + - |, for terminals without that set
};

// The environment variable that names the character set outright.
inline constexpr const char* kCharsetVariable = "QNUTILS_CHARSET";

// The character set for a terminal, from the value of QNUTILS_CHARSET (nullptr or empty
// when unset), TERM and the character set of the locale (as nl_langinfo(CODESET) names
// it). QNUTILS_CHARSET wins; then a TERM of a CP437 BBS terminal gives Cp437; then a
// UTF-8 locale gives Utf8 and any other Ascii. An unknown QNUTILS_CHARSET gives nullopt
// and a one-line `error`.
std::optional<Charset> ChooseCharset(const char* setting, std::string_view term, std::string_view codeset,
                                     std::string& error);

// True for the TERM of an ANSI-BBS terminal, which shows CP437 bytes.
bool IsCp437Term(std::string_view term);

// Plain for terminals that have no VT100 line-drawing set: no TERM, dumb ones, the VT52,
// and the ANSI-BBS terminals (their line characters are CP437 bytes).
LineDrawing LineDrawingForTerm(std::string_view term);

// The character set of the locale the environment names (LC_ALL, LC_CTYPE, LANG, the
// first that is set), as the C library would take it. A locale's name that carries its
// character set ("en_GB.UTF-8") is believed without loading the locale, installed here or
// not: the terminal on the far end of an SSH login shows that set whatever this machine
// has installed. "C" and "POSIX" are ASCII; a name without a set is looked up.
std::string LocaleCodeset();
// The character set part of a locale name: "UTF-8" for "en_GB.UTF-8@euro", "" for "C".
std::string_view CodesetOfLocaleName(std::string_view name);

}  // namespace qn

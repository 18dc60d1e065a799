// What KVDOOR says: lines for standard output, gathered during the run, and the
// reasons of a failure for standard error.
#pragma once

#include <string>
#include <string_view>

namespace qn::kvdoor {

struct Messages {
  std::string text;     // standard output, each line ended by LF: a BBS may show it to the caller
  std::string reasons;  // standard error: why the run failed, for the sysop's log

  void Line(std::string_view line = {}) {
    text.append(line);
    text.push_back('\n');
  }

  // One line "kvdoor: <why>". Texts from outside go through Shown first.
  void Reason(std::string_view why) {
    reasons.append("kvdoor: ");
    reasons.append(why);
    reasons.push_back('\n');
  }
};

// A text from outside (a path from a setup file, an argument) as it may be printed:
// a control byte, or a byte that is not part of a printable UTF-8 character, as \xNN,
// so that nothing in it can steer the terminal that shows it.
std::string Shown(std::string_view text);

// The system's description of an errno value, as in "Permission denied".
std::string SystemError(int error);

// The guillemets of the usage texts, code page 437 0xAE and 0xAF on DOS.
inline constexpr std::string_view kOpenQuote = "\u00AB";
inline constexpr std::string_view kCloseQuote = "\u00BB";

inline std::string WithGuillemets(std::string_view word) {
  return std::string(kOpenQuote) + std::string(word) + std::string(kCloseQuote);
}

// The usage of a mode that takes the caller's COM port (PCBOARD2, GTUSER), printed
// when the port is missing, with its reason.
void ComPortUsage(Messages& out, std::string_view package, std::string_view mode);

}  // namespace qn::kvdoor

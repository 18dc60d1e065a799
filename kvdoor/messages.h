// What KVDOOR says: lines for standard output, gathered during the run.
#pragma once

#include <string>
#include <string_view>

namespace qn::kvdoor {

struct Messages {
  std::string text;  // each line ended by LF

  void Line(std::string_view line = {}) {
    text.append(line);
    text.push_back('\n');
  }
};

// The guillemets of the usage texts, code page 437 0xAE and 0xAF on DOS.
inline constexpr std::string_view kOpenQuote = "\u00AB";
inline constexpr std::string_view kCloseQuote = "\u00BB";

}  // namespace qn::kvdoor

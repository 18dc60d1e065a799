// PLACEHOLDER until the Windows console backend (terminal/real_terminal_win32.cpp and its
// siblings) is in the tree; qnutils/CMakeLists.txt drops this file then. The subcommands
// need no terminal; the screens say there is none.
#include "terminal/charset.h"
#include "terminal/real_terminal.h"

namespace qn {

std::unique_ptr<RealTerminal> RealTerminal::Open(std::string& error, std::string_view) {
  error = "no console: this build of qnutils has no screens yet; use its subcommands (qnutils --help)";
  return nullptr;
}

// Text for a console is written as UTF-8 (the screens set the console's code page).
std::string LocaleCodeset() { return "UTF-8"; }

}  // namespace qn

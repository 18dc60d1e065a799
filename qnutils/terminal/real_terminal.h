// The terminal the sysop runs the program in: raw keys decoded to DOS keys, the screen
// drawn with ANSI sequences and CP437 characters in the terminal's character set (UTF-8,
// CP437 or ASCII, terminal/charset.h), sending only what changed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace qn {

class RealTerminal : public Terminal {
 public:
  // Takes over the controlling terminal (standard input and output when they are
  // terminals, else /dev/tty): raw mode, alternate screen, autowrap off, signal handling.
  // The character set comes from QNUTILS_CHARSET, TERM and the locale, what else the
  // terminal takes from TERM and its terminfo entry (terminal/terminal_profile.h).
  // `title` is shown in the window title while the program runs, where the terminal has
  // a title to give back at the end; empty for none. Returns nullptr and sets a one-line
  // `error` when there is no terminal at all or QNUTILS_CHARSET names no character set.
  static std::unique_ptr<RealTerminal> Open(std::string& error, std::string_view title = {});

  // Gives the terminal back as it was. Safe to call more than once; the destructor calls it.
  virtual void Restore() = 0;
};

}  // namespace qn

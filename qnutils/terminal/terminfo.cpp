#include "terminal/terminfo.h"

#include <string>
#include <term.h>

namespace qn {

TerminfoBce TerminfoBackColourErase(std::string_view term) {
  if (term.empty()) return std::nullopt;
  const std::string name(term);
  // With a place for its status setupterm reports a missing entry instead of printing a
  // message and ending the program. No file descriptor: the size it would ask is not needed.
  int status = 0;
  if (setupterm(name.c_str(), -1, &status) != 0) {  // OK is 0
    // 1: an entry for a hard-copy terminal, which erases nothing; 0 (or -1): no entry.
    return status == 1 ? TerminfoBce(false) : std::nullopt;
  }
  char bce[] = "bce";  // older headers take the name as char*
  const bool has = tigetflag(bce) > 0;
  del_curterm(cur_term);
  return has;
}

}  // namespace qn

// The character set text written to the console is read in on Windows: the console's
// output code page, not a locale. Code page 65001 is UTF-8; any other is named by its
// number ("CP437", "CP850"), which the choice of character set takes as not UTF-8.
#include <windows.h>

#include <string>

#include "terminal/charset.h"

namespace qn {

std::string LocaleCodeset() {
  const UINT page = GetConsoleOutputCP();
  if (page == CP_UTF8) return "UTF-8";
  return page != 0 ? "CP" + std::to_string(page) : std::string();
}

}  // namespace qn

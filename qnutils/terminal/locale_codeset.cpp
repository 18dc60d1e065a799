// The character set of the sysop's locale, as the terminal's is taken to be.
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

#include "terminal/charset.h"

namespace qn {

std::string LocaleCodeset() {
  // The locale the C library would take: the first of LC_ALL, LC_CTYPE and LANG that is
  // set. Its name nearly always says its character set ("en_GB.UTF-8"), and loading the
  // locale only to read that back costs the start-up several files; only a name that does
  // not say it (a bare "de_DE", an alias) is looked up.
  std::string_view name;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (name.empty() || name == "C" || name == "POSIX") return "ANSI_X3.4-1968";
  if (const auto named = CodesetOfLocaleName(name); !named.empty()) return std::string(named);
  // A locale object of its own: the program's global locale stays "C", so nothing else
  // (case mapping of CP437 text above all) changes with the sysop's locale.
  if (locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    std::string codeset = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
    return codeset;
  }
  return {};
}

}  // namespace qn

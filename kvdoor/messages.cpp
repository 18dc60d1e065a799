/*
 * Builds KVDOOR's texts: outside text made printable, the usage lines and reason for a mode
 * missing its COM port, and errno descriptions.
 */
#include "messages.h"

#include <cstdio>
#include <cstring>

#include "dosfs/shown.h"

namespace qn::kvdoor {

std::string Shown(std::string_view text) { return dosfs::Shown(text); }

void ComPortUsage(Messages& out, std::string_view package, std::string_view mode) {
  out.Line("Format for using " + std::string(package) + " KVDOOR:");
  out.Line("  KVDOOR " + std::string(mode) + " " + WithGuillemets("comport"));
  out.Line("where comport is from 0 to 8.");
  // The sysop's log gets this reason without the usage lines.
  out.Reason(std::string(mode) + " needs the caller's COM port as its second argument");
}

std::string SystemError(int error) { return std::strerror(error); }

}  // namespace qn::kvdoor

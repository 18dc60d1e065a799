// Texts from outside (a name from a drop file or a folder, a path) as they may be
// printed: a control byte, or a byte that is not part of a printable UTF-8 character, as
// \xNN, so that nothing in them can steer the terminal that shows them.
#pragma once

#include <string>
#include <string_view>

namespace dosfs {

std::string Shown(std::string_view text);

}  // namespace dosfs

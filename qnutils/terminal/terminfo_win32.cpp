// Windows has no terminfo database: the console terminal is no byte stream and needs none.
#include "terminal/terminfo.h"

namespace qn {

TerminfoBce TerminfoBackColourErase(std::string_view) { return std::nullopt; }

}  // namespace qn

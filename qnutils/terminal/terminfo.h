// What the system's terminfo entry for the sysop's terminal says, read through the
// terminfo library (libtinfo). Kept apart from everything else: <term.h> defines a macro
// for every capability name.
#pragma once

#include <string_view>

#include "terminal/terminal_profile.h"

namespace qn {

// The `bce` flag of TERM's entry; nullopt when this system has no entry for TERM.
TerminfoBce TerminfoBackColourErase(std::string_view term);

}  // namespace qn

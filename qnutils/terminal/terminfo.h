// What the system's terminfo entry for the sysop's terminal says. The compiled entry is
// read where the terminfo library would find it, without loading the library: loading and
// setting it up cost more than a fifth of the program's start.
#pragma once

#include <string_view>

#include "terminal/terminal_profile.h"

namespace qn {

// The `bce` flag of TERM's entry; nullopt when this system has no entry for TERM (or the
// file found is no compiled entry).
TerminfoBce TerminfoBackColourErase(std::string_view term);

// The `bce` flag of the bytes of a compiled entry (term(5), both the 16-bit and the
// 32-bit number formats); nullopt when they are no entry.
TerminfoBce BceOfCompiledEntry(std::string_view entry);

}  // namespace qn

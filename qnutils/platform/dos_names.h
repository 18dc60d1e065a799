// DOS file names in a Unix folder. DOS names have no letter case, so a game directory
// copied over from DOS may hold empires.qn or Empires.Qn where the program asks for
// EMPIRES.QN.
#pragma once

#include <filesystem>
#include <string_view>

namespace qn {

// True when the two names are equal but for the case of the letters a-z (DOS folds
// nothing else).
bool SameDosName(std::string_view a, std::string_view b);

// The entry of `dir` that the DOS name `name` means: the exact name when it is there
// (a dangling link included); otherwise the entry equal to it but for letter case (the
// first in byte order when several are); otherwise `name` itself, so that a missing
// file is made under the name the program gives it.
std::filesystem::path FindDosName(const std::filesystem::path& dir, std::string_view name);

}  // namespace qn

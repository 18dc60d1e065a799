// DOS file names in a Unix folder. DOS names have no letter case, so a game directory
// copied over from DOS may hold empires.qn or Empires.Qn where a program asks for
// EMPIRES.QN, and BBS packages write paths with backslashes (NODE1\DOOR.SYS).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dosfs {

// True when the two names are equal but for the case of the letters a-z (DOS folded
// nothing else).
bool SameDosName(std::string_view a, std::string_view b);

// The name of the entry of `folder` ("" for the current one) that the DOS name `name`
// stands for: the exact name when it is there (a dangling link included), else the
// entry equal to it but for letter case (the first in byte order when several are, so
// the same one every run), else nothing.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& name);
// The same in the open folder `folder`.
std::optional<std::string> FindEntry(int folder, const std::string& name);

// `folder` and `name` joined by one slash; `name` alone when `folder` is "".
std::string Join(const std::string& folder, const std::string& name);

// The path of the entry that `name` means in `folder`, or where a new file of that name
// goes: the name as given.
std::string FindDosName(const std::string& folder, const std::string& name);
// The entry of the open folder `folder` that `name` means, or `name` as given.
std::string FindDosName(int folder, const std::string& name);

// Whether a path may start with a drive letter (C:), and whether a folder finds a name
// in any letter case: on Windows alone.
#ifdef _WIN32
inline constexpr bool kDriveLetters = true;
inline constexpr bool kCaseBlindFolders = true;
#else
inline constexpr bool kDriveLetters = false;
inline constexpr bool kCaseBlindFolders = false;
#endif

// The path on disk of the existing file or folder that `path` names the DOS way: a
// backslash separates folders like a slash does, and each part is found as FindEntry
// finds it. Nothing when a part cannot be found, or when the path starts with a drive
// letter (C:) where drive letters have no meaning (Unix).
std::optional<std::string> FindDosPath(std::string_view path);

}  // namespace dosfs

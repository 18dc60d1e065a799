// File names the way DOS treated them. Setup files, drop files and game
// directories come from DOS systems and BBS packages that write names in any
// letter case (DOOR.SYS, door32.sys) and paths with backslashes
// (NODE1\DOOR.SYS); on Linux every one of those must still find its file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qn::kvdoor {

// The path on disk of the existing file or folder that `path` names the DOS
// way: a backslash separates folders like a slash does, and each part that
// does not exist as written is found by comparing ASCII letters without
// regard to case (a-z only, as DOS folded them; where names differ only in
// case the exact one wins). Nothing when a part cannot be found, or when the
// path starts with a drive letter (C:), which has no meaning here.
std::optional<std::string> FindDosPath(std::string_view path);

// The name under which `name` lives in `folder`: an existing entry whose name
// matches without regard to case (the exact one first), otherwise `name` as
// given, which is how a new file is created.
std::string DosNameIn(const std::string& folder, const std::string& name);

}  // namespace qn::kvdoor

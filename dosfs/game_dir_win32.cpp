#include "dosfs/game_dir.h"

#include <windows.h>

#include <cerrno>

namespace dosfs {

// Windows keeps no owner number in a file's status and no write bits for a group: who
// may change a folder is its access list's business, and a folder this account can open
// is taken as Windows grants it. What is checked is what the file library can see: the
// game directory is a folder, and nothing inside it is followed through a reparse point
// (links.h, posix_win32.h).
GameDir OpenGameDir(const std::string& path) {
  GameDir game;
  game.path = path.empty() ? "." : path;
  game.folder = Fd(::openat(AT_FDCWD, game.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!game.folder.valid() || ::fstat(game.folder.get(), &game.st) != 0) game.error = errno;
  return game;
}

// The one name Windows gives here: the account running the program.
std::string UserName(uid_t) {
  wchar_t name[257];
  DWORD size = sizeof name / sizeof name[0];
  if (!::GetUserNameW(name, &size) || size == 0) return "?";
  return qn_narrow(std::wstring(name, size - 1));
}

std::string GroupName(gid_t gid) { return std::to_string(gid); }

// A setup file is read as this account may read it; what may not be used is one reached
// through a reparse point, which Resolve has refused already.
std::string UntrustedSetupFile(int, const Target&, const GameDir&) { return {}; }

}  // namespace dosfs

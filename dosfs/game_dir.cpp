/*
 * Opens the game directory and checks every folder from / down to it, and vets KVDOOR's setup
 * file. OpenGameDir opens the folder as a path and stats it. PathFault then walks the absolute
 * path from a descriptor of /, opening each folder relative to the last with O_NOFOLLOW. It checks
 * each folder with FolderFault, and each link with MayFollow before putting the link's target in
 * front of the parts still to walk. The walk must end on the device and inode already opened, so a
 * folder swapped during the check is reported. UntrustedSetupFile holds the setup file to stricter
 * owner and mode rules, and reuses PathFault for a folder outside the game directory.
 */
#include "dosfs/game_dir.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>

#include "dosfs/dos_names.h"
#include "dosfs/path_parts.h"

#include "dosfs/trust.h"

namespace dosfs {

namespace {

// Bounds the links expanded in one walk, so a loop of links ends with a message.
constexpr int kMaxLinkHops = 40;

std::string Mode(mode_t mode) {
  char text[8];
  // Keeps the permission bits plus setuid, setgid and sticky, as four octal digits, e.g. 02775.
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Why no one but root, this user and `also` may change the folder, or empty.
std::string FolderFault(const std::string& shown, const struct stat& st, uid_t also) {
  // `also` is the game directory's owner when the game directory is checked, and the running user
  // again for a setup file's folder.
  if (st.st_uid != 0 && st.st_uid != ::geteuid() && st.st_uid != also) {
    return shown + " belongs to " + UserName(st.st_uid) + ", who is neither root, you nor the game directory's owner";
  }
  if (!OnlyOwnerMayChange(st)) {
    const std::string who = (st.st_mode & S_IWOTH) != 0 ? "everyone" : "its group " + GroupName(st.st_gid);
    return shown + " is writable by " + who + " (owner " + UserName(st.st_uid) + ", mode " + Mode(st.st_mode) +
           ") and has no sticky bit";
  }
  return {};
}

std::string Parent(const std::string& folder) {
  const std::size_t slash = folder.find_last_of('/');
  // Only given `shown`, which always starts with /: "/a/b" gives "/a", and "/a" gives "/".
  return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::string cwd(4096, '\0');
  if (::getcwd(cwd.data(), cwd.size()) == nullptr) return {};
  // getcwd fills only part of the buffer; the string is cut at its first NUL. A working directory
  // longer than 4096 makes getcwd fail, and the caller reports it.
  cwd.resize(cwd.find('\0'));
  return Join(cwd, path);
}

// Walks `path` from / and says what is wrong with the folders on the way: each folder
// passed through (and the last one too when `checkLast`) must pass FolderFault, each
// link MayFollow. The walk must end at the folder `expected` is. `at` is set to the
// folder or link at fault.
std::string PathFault(const std::string& path, uid_t also, bool checkLast, const struct stat& expected,
                      std::string& at) {
  const std::string absolute = Absolute(path);
  if (absolute.empty()) return "the path of " + path + " cannot be found (getcwd failed)";
  std::deque<std::string> parts = PathParts(absolute);
  Fd cur(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string shown = "/";
  int hops = 0;
  struct stat st {};
  while (!parts.empty()) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    // Empty and "." parts do not move the walk and are not checked.
    if (part.empty() || part == ".") continue;
    at = shown;
    if (!cur.valid() || ::fstat(cur.get(), &st) != 0) return shown + " cannot be looked at";
    if (std::string fault = FolderFault(shown, st, also); !fault.empty()) return fault;
    struct stat entry {};
    // ".." is not looked up as a link: openat below moves to the real parent of the folder
    // reached, and `shown` is cut to match.
    if (part != ".." && ::fstatat(cur.get(), part.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode)) {
      const std::string link = Join(shown, part);
      at = link;
      if (!MayFollow(entry)) return link + " is a link of " + UserName(entry.st_uid) + ", who is neither root nor you";
      if (++hops > kMaxLinkHops) return link + " leads through too many links";
      const std::string target = ReadLinkAt(cur.get(), part);
      if (target.empty()) return link + " cannot be read";
      std::deque<std::string> more = PathParts(target);
      // The target's parts go before the rest. "/a/l/b" with l pointing to "x/y" walks on through
      // x, y and b from the folder holding l; an absolute target restarts at /.
      parts.insert(parts.begin(), more.begin(), more.end());
      if (target.front() == '/') {
        cur = Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        shown = "/";
      }
      continue;
    }
    // The entry was just seen not to be a link. A link swapped in since, or a non-folder, fails to
    // open, and the invalid `cur` is reported on the next turn or at the end.
    cur = Fd(::openat(cur.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    shown = part == ".." ? Parent(shown) : Join(shown, part);
  }
  // Matching the device and inode of the folder already open ties the path just checked to the
  // descriptor the program actually uses.
  if (!cur.valid() || ::fstat(cur.get(), &st) != 0 || st.st_dev != expected.st_dev || st.st_ino != expected.st_ino) {
    return path + " changed while it was checked";
  }
  at = shown;
  // The last folder itself is checked only when asked: the game directory may be group-writable,
  // while a setup file's folder may not.
  if (checkLast) return FolderFault(shown, st, also);
  return {};
}

}  // namespace

std::string UserName(uid_t uid) {
  if (const passwd* pw = ::getpwuid(uid)) return pw->pw_name;
  return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  if (const group* gr = ::getgrgid(gid)) return gr->gr_name;
  return std::to_string(gid);
}

GameDir OpenGameDir(const std::string& path) {
  GameDir game;
  game.path = path.empty() ? "." : path;
  game.folder = Fd(::open(game.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!game.folder.valid() || ::fstat(game.folder.get(), &game.st) != 0) {
    // errno from whichever of open or fstat failed; `unsafe` stays empty then.
    game.error = errno;
    return game;
  }
  // The game directory itself is not checked (checkLast false), and its owner counts as trusted
  // above it. unsafeFolder receives the folder or link at fault.
  game.unsafe = PathFault(game.path, game.st.st_uid, false, game.st, game.unsafeFolder);
  return game;
}

std::string UntrustedSetupFile(int fd, const Target& target, const GameDir& game) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return target.path + " cannot be looked at";
  // Not even the game directory's owner: that is often the BBS's account, whose setup
  // file would make root's or the sysop's run copy a private file into DOORFILE.KV.
  const uid_t me = ::geteuid();
  // Stricter than FolderFault: the game directory's owner does not count here.
  if (st.st_uid != 0 && st.st_uid != me) {
    return target.path + " belongs to " + UserName(st.st_uid) + ", who is neither root nor you (" + UserName(me) +
           "): each node's setup file belongs to the account that runs the door; chown " + UserName(me) + " " +
           target.path;
  }
  // Any group or other write bit refuses the file; a sticky bit does not help a file.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return target.path + " is writable by " + ((st.st_mode & S_IWOTH) != 0 ? "everyone" : "its group") + " (mode " +
           Mode(st.st_mode) + ")";
  }
  struct stat folder {};
  if (::fstat(target.folder.get(), &folder) != 0) return target.path + " cannot be looked at";
  // A file in the game directory itself needs no walk: that path was checked when the directory
  // was opened.
  if (folder.st_dev == game.st.st_dev && folder.st_ino == game.st.st_ino) return {};
  const std::size_t slash = target.path.find_last_of('/');
  // "x" gives ".", "/x" gives "/", and "/bbs/node1/x" gives "/bbs/node1".
  const std::string folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : target.path.substr(0, slash);
  std::string at;
  // With checkLast and the running user as `also`, the setup file's own folder must be changeable
  // only by root or this user. The walk must end at the folder the file was opened through.
  return PathFault(folderPath, me, true, folder, at);
}

}  // namespace dosfs

// The holder's note and what the game lock is the same on every system.
#include "dosfs/game_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <utility>

#include "dosfs/dos_names.h"
#include "dosfs/new_file.h"
#include "dosfs/open_file.h"
#include "dosfs/rewrite.h"
#include "dosfs/shown.h"
#include "dosfs/temporary.h"

namespace dosfs {

namespace {

// At most this many bytes of the holder note are read; a longer note is parsed cut short.
constexpr std::size_t kLongestLockNote = 4096;

// A value as the note keeps it: one line, whatever bytes the name holds.
std::string Escaped(const std::string& value) {
  std::string out;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes, DEL and the backslash itself become \xHH in upper-case hex, so a newline in a
    // name is written as \x0A. Each value thus stays on one line, and a literal backslash is never
    // read back as an escape.
    if (byte < 0x20 || byte == 0x7F || c == '\\') {
      char escaped[5];
      // Five bytes hold the four characters of "\x0A" and the terminating NUL.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unescaped(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Only a backslash, then x, then two hex digits of either case is decoded. Any other backslash
    // is kept as it stands.
    if (value[i] == '\\' && i + 3 < value.size() && value[i + 1] == 'x' && HexDigit(value[i + 2]) >= 0 &&
        HexDigit(value[i + 3]) >= 0) {
      out += static_cast<char>(HexDigit(value[i + 2]) * 16 + HexDigit(value[i + 3]));
      i += 3;
    } else {
      out += value[i];
    }
  }
  return out;
}

bool ParseNumber(const std::string& text, int64_t& value) {
  // At most 18 digits, so n * 10 + digit cannot pass the int64 maximum, which has 19 digits. A
  // sign, a space or an empty text is refused.
  if (text.empty() || text.size() > 18) return false;
  int64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  // On failure `value` is left untouched, so FromNote keeps the field's default.
  value = n;
  return true;
}

// "14:02" for a time of today, "2026-12-12 14:02" for another day.
std::string LocalTime(int64_t since) {
  const auto when = static_cast<std::time_t>(since);
  const std::time_t now = std::time(nullptr);
  std::tm then {}, today {};
  if (::localtime_r(&when, &then) == nullptr || ::localtime_r(&now, &today) == nullptr) return "?";
  char text[32];
  // Same day means the same year and day of the year in local time; a conversion failure shows
  // "?".
  const bool sameDay = then.tm_year == today.tm_year && then.tm_yday == today.tm_yday;
  std::strftime(text, sizeof text, sameDay ? "%H:%M" : "%Y-%m-%d %H:%M", &then);
  return text;
}

}  // namespace

std::string GameLockPath(const GameDir& game) { return Join(game.path, kGameLockFolder); }

std::string UnusableLockFolder(const GameDir& game, const struct stat& st) {
  const std::string shown = Shown(GameLockPath(game));
  const auto remove = [&](const std::string& what, const std::string& command) {
    return shown + " is " + what + ", not the game lock's folder: it is not used; remove it (" + command + " " + shown +
           ") and try again";
  };
  // The kind of entry is named in the message. The status was taken without following links, so a
  // link is reported as a link.
  if (S_ISLNK(st.st_mode)) return remove("a link", "rm");
  if (S_ISREG(st.st_mode)) return remove("a regular file", "rm");
  if (S_ISFIFO(st.st_mode)) return remove("a FIFO", "rm");
  if (!S_ISDIR(st.st_mode)) return remove("a device or socket", "rm");
  // The same owner rule as for the folders above the game directory: root, this user or the game
  // directory's owner.
  if (st.st_uid != 0 && st.st_uid != ::geteuid() && st.st_uid != game.st.st_uid) {
    return shown + " belongs to " + UserName(st.st_uid) +
           ", who is neither root, you nor the game directory's owner: it is not used; remove it (rm -r " + shown +
           ") and try again";
  }
  return {};
}

std::optional<GameHolder> ReadHolderNote(int folder) {
  const int fd = OpenRegular(kGameHolderNote, O_RDONLY, 0, folder);
  // A note that is missing or cannot be opened gives nothing, as does one FromNote rejects.
  if (fd < 0) return std::nullopt;
  std::string text(kLongestLockNote, '\0');
  text.resize(ReadAt(fd, reinterpret_cast<uint8_t*>(text.data()), text.size(), 0));
  ::close(fd);
  return GameHolder::FromNote(text);
}

void WriteHolderNote(int folder, const GameHolder& me) {
  const std::string text = me.Note();
  std::string temp;
  // The note is written to a temporary beside it and renamed over the old one, so a reader sees
  // either the old note or the new one.
  const int fd = CreateTemporary(kGameHolderNote, temp, 0600, folder);
  if (fd < 0) return;  // a lock without its note still keeps others out; they just hear less
  ShareNewFile(fd, folder, 0664);
  const bool written = WriteAt(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0) == text.size();
  ::close(fd);
  // On a short write or a failed rename, the temporary is removed and any earlier note stays.
  if (!written || ::renameat(folder, temp.c_str(), folder, kGameHolderNote) != 0) ::unlinkat(folder, temp.c_str(), 0);
}

Fd OpenGameLockFolder(const GameDir& game, std::string& problem) {
  const int dir = game.folder.get();
  // `made` records whether this call created the folder, so only a new folder is passed to
  // ShareNewFolder.
  bool made = ::mkdirat(dir, kGameLockFolder, 0700) == 0;
  if (!made && errno != EEXIST) {
    problem = Shown(GameLockPath(game)) + " cannot be made: " + std::strerror(errno) +
                " (the game directory's owner or root can make it: mkdir " + Shown(GameLockPath(game)) + ")";
    return Fd();
  }
  struct stat st {};
  // The status is taken without following links, so a link in the folder's place is refused by
  // UnusableLockFolder rather than followed.
  if (::fstatat(dir, kGameLockFolder, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    problem = Shown(GameLockPath(game)) + " cannot be looked at: " + std::strerror(errno);
    return Fd();
  }
  if (std::string why = UnusableLockFolder(game, st); !why.empty()) {
    problem = std::move(why);
    return Fd();
  }
  // Whatever was swapped in since the look fails here rather than being followed or
  // waited on.
  Fd folder(::openat(dir, kGameLockFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened {};
  // The folder opened must be the very one just looked at, by device and inode.
  if (!folder.valid() || ::fstat(folder.get(), &opened) != 0 || opened.st_dev != st.st_dev ||
      opened.st_ino != st.st_ino) {
    problem = Shown(GameLockPath(game)) + " changed while it was opened; try again";
    return Fd();
  }
  if (made) ShareNewFolder(folder.get(), dir);
  return folder;
}

std::optional<GameHolder> AwaitHolderNote(int folder) {
  std::optional<GameHolder> holder = ReadHolderNote(folder);
  // A holder writes its note just after it took the lock: two callers at the same
  // moment, and the one turned away would not learn who got in. Give it a moment.
  for (int i = 0; !holder && i < 25; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    holder = ReadHolderNote(folder);
  }
  return holder;
}

std::optional<int64_t> GameLockVariable() {
  const char* value = std::getenv(kGameLockVariable);
  int64_t number = 0;
  // Unset, empty, longer than 18 digits or holding any non-digit: nothing.
  if (value == nullptr || !ParseNumber(value, number)) return std::nullopt;
  return number;
}

std::string GameHolder::Describe() const {
  const std::string when = " since " + LocalTime(since);
  if (kind == Kind::Caller) {
    std::string who = name.empty() ? "a caller" : Shown(name);
    if (!node.empty()) who += " on node " + Shown(node);
    return "a caller is in the game: " + who + when;
  }
  // rfind(x, 0) == 0 tests for a prefix. A tool whose name starts with qnutils or kvdoor is shown
  // bare; any other gets "the", e.g. "the editor".
  const std::string with = tool.rfind("qnutils", 0) == 0 || tool.rfind("kvdoor", 0) == 0 ? tool : "the " + tool;
  return "the sysop (" + Shown(name) + ") is maintaining the game" + (tool.empty() ? "" : " with " + Shown(with)) + when;
}

std::string GameHolder::Note() const {
  // One key=value per line: names are escaped, and numbers are written in decimal.
  std::string text = "kind=" + std::string(kind == Kind::Caller ? "caller" : "sysop") + "\n";
  text += "name=" + Escaped(name) + "\n";
  text += "node=" + Escaped(node) + "\n";
  text += "tool=" + Escaped(tool) + "\n";
  text += "since=" + std::to_string(since) + "\n";
  text += "pid=" + std::to_string(pid) + "\n";
  return text;
}

std::optional<GameHolder> GameHolder::FromNote(const std::string& text) {
  GameHolder holder;
  bool kind = false;
  std::size_t start = 0;
  // Lines without '=' and unknown keys are skipped, and a later line overwrites an earlier one
  // with the same key. A kind other than caller or sysop rejects the whole note.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "kind") {
      if (value != "caller" && value != "sysop") return std::nullopt;
      holder.kind = value == "caller" ? Kind::Caller : Kind::Sysop;
      kind = true;
    } else if (key == "name") {
      holder.name = Unescaped(value);
    } else if (key == "node") {
      holder.node = Unescaped(value);
    } else if (key == "tool") {
      holder.tool = Unescaped(value);
    } else if (key == "since") {
      // A number that does not parse leaves since or pid at its default.
      ParseNumber(value, holder.since);
    } else if (key == "pid") {
      ParseNumber(value, holder.pid);
    }
  }
  // kind is the only key the note must have.
  if (!kind) return std::nullopt;
  return holder;
}

std::optional<GameHolder> ReadGameHolder(const GameDir& game) {
  // A link in the lock folder's place fails to open (O_NOFOLLOW), and a missing folder gives
  // nothing too.
  if (!game.usable()) return std::nullopt;
  Fd folder(::openat(game.folder.get(), kGameLockFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return folder.valid() ? ReadHolderNote(folder.get()) : std::nullopt;
}

GameHolder GameHolder::Sysop(const std::string& tool) {
  GameHolder me;
  me.kind = Kind::Sysop;
  me.name = UserName(::geteuid());
  me.tool = tool;
  // Seconds from std::time, which is what LocalTime turns back into a local time.
  me.since = static_cast<int64_t>(std::time(nullptr));
  me.pid = ::getpid();
  return me;
}

GameLock::~GameLock() { Release(); }

// Leaves the moved-from lock in State::None with both descriptors -1 and passedOn_ false.
GameLock::GameLock(GameLock&& other) noexcept
    : state_(std::exchange(other.state_, State::None)),
      fd_(std::exchange(other.fd_, -1)),
      lockFile_(std::exchange(other.lockFile_, -1)),
      passedOn_(std::exchange(other.passedOn_, false)),
      holder_(std::move(other.holder_)),
      problem_(std::move(other.problem_)) {}

GameLock& GameLock::operator=(GameLock&& other) noexcept {
  if (this != &other) {
    // Whatever this lock held before the assignment is released first; then other's state is taken
    // over.
    Release();
    state_ = std::exchange(other.state_, State::None);
    fd_ = std::exchange(other.fd_, -1);
    lockFile_ = std::exchange(other.lockFile_, -1);
    passedOn_ = std::exchange(other.passedOn_, false);
    holder_ = std::move(other.holder_);
    problem_ = std::move(other.problem_);
  }
  return *this;
}

std::string GameLock::Message() const {
  switch (state_) {
    case State::Busy:
      // A Busy lock without a readable holder note still names the lock folder.
      return holder_ ? holder_->Describe() : "the game is in use (" + std::string(kGameLockFolder) + " is locked)";
    case State::Refused:
      return problem_;
    default:
      // Every other state gives an empty message.
      return {};
  }
}

}  // namespace dosfs

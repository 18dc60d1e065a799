// The game lock: one at a time in the game, be it a caller (the door, from before KVDOOR
// writes DOORFILE.KV until the game ends) or the sysop (QNUTILS's writing tools and
// subcommands, `qnutils hold`). The DOS game keeps its state in memory and writes it
// back when the caller leaves, so a sysop's edit beside a caller's game loses one side.
//
// The lock is flock(LOCK_EX) on the folder KVDOOR.LCK of the game directory: the name
// installed door entries and sysops use. Any member of the group may rename entries of
// the game directory, so the folder is made with mkdirat, never through a link, opened
// from the game directory's descriptor with O_DIRECTORY|O_NOFOLLOW|O_NONBLOCK, and used
// only when it is a folder that belongs to the runner, root or the game directory's
// owner. Anything else in its place (a regular file, a FIFO, a link, a device) is
// refused with a message that names it and the fix, and is never opened for writing,
// created through or waited on. A flock ends with the last descriptor of its holder:
// a killed holder keeps no one out.
//
// A holder writes a note inside the folder saying who holds it; whoever finds the game
// busy reads it. A note is read only while its lock is held, so a killed holder's note
// misleads no one: the next holder replaces it.
//
// A holder that starts a program hands its descriptor on (PassOn): the program finds
// its number in QN_GAME_LOCK_FD and, once it is checked to be this game's KVDOOR.LCK,
// uses the lock instead of waiting for it, so `qnutils hold -- qnutils reset --yes`
// works.
//
// Windows cannot lock a folder (game_lock_win32.cpp): the lock there is LockFileEx on the
// first byte of the file KVDOOR.LCK\LOCK (kGameLockFile), opened from the lock folder,
// itself opened from the game directory, neither through a reparse point. Windows gives
// such a lock back when its process ends, killed or not. The note is the same file with
// the same text. PassOn makes the lock file's handle inheritable and puts the handle's
// number in QN_GAME_LOCK_FD; a program started with inherited handles (CreateProcess with
// bInheritHandles, as `qnutils hold` starts one) checks that the handle is this game's
// lock file and uses the hold. Unlike a flock, the lock belongs to the process that took
// it, so the started program cannot take it again itself: the handle's being there is
// what says the hold was handed on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dosfs/fd.h"
#include "dosfs/folder_lock.h"
#include "dosfs/game_dir.h"

namespace dosfs {

// The lock folder of a game directory; the name installed door entries and sysops use.
inline constexpr const char* kGameLockFolder = "KVDOOR.LCK";
// The environment variable through which a holder hands its locked descriptor to the
// programs it starts (`qnutils hold`, the door): the descriptor number, in decimal.
inline constexpr const char* kGameLockVariable = "QN_GAME_LOCK_FD";
// The holder's note inside the lock folder.
inline constexpr const char* kGameHolderNote = "HOLDER";
// The file inside the lock folder that Windows locks (LockFileEx on its first byte), as it
// cannot lock a folder: the same name on every system, so a game directory taken from one
// to the other keeps its layout. Unix locks the folder itself and leaves the file alone.
// The writers' lock of folder_lock.h is the file's second byte there.
inline constexpr const char* kGameLockFile = "LOCK";

// Who holds the game: a plain "key=value" text (LF line ends; bytes of names kept as
// they are, but for control bytes and the backslash, written as \xNN).
struct GameHolder {
  enum class Kind { Caller, Sysop } kind = Kind::Sysop;
  std::string name;     // Caller: the caller's name from the drop file; Sysop: the account
  std::string node;     // Caller: the node number ("" when unknown)
  std::string tool;     // Sysop: "reset", "settings editor", "empire editor" ("with the ..."),
                        // or a command line such as "qnutils hold" ("with qnutils hold")
  int64_t since = 0;    // Unix time the hold began
  int64_t pid = 0;

  // One line for messages, in local time, control bytes and invalid UTF-8 shown as \xNN:
  //   "a caller is in the game: Jane Doe on node 2 since 14:02"
  //   "the sysop (alice) is maintaining the game with the empire editor since 14:02"
  // A hold that began on another day shows its date too ("since 2026-12-12 14:02").
  std::string Describe() const;

  // The note's text, and the holder read back from one (nothing for a text that is no note).
  std::string Note() const;
  static std::optional<GameHolder> FromNote(const std::string& text);

  // A sysop running `tool` now: this account, this process, this moment.
  static GameHolder Sysop(const std::string& tool);
};

// The holder's note in the open lock folder `folder`: read back (nothing when there is
// none or it is no note), and written beside its place then renamed into it in one step
// (a member's link at its name is replaced, never followed).
std::optional<GameHolder> ReadHolderNote(int folder);
void WriteHolderNote(int folder, const GameHolder& me);

// The lock folder's path, for messages, and why the entry `st` in its place may not be
// used, with the fix (empty when it is a folder that may be locked).
std::string GameLockPath(const GameDir& game);
std::string UnusableLockFolder(const GameDir& game, const struct stat& st);

// Makes the lock folder when missing and opens it, never through a link and only when
// UnusableLockFolder finds nothing; an invalid Fd and `problem` (what and the fix) else.
Fd OpenGameLockFolder(const GameDir& game, std::string& problem);
// The note of a holder who took the lock a moment ago and may not have written it yet.
std::optional<GameHolder> AwaitHolderNote(int folder);

// The number QN_GAME_LOCK_FD gives, when it holds one.
std::optional<int64_t> GameLockVariable();

// Who holds the game of `game` now, as their note says; nothing when no note can be read.
// Only meaningful while the lock is held by another (a wait's message).
std::optional<GameHolder> ReadGameHolder(const GameDir& game);

class GameLock {
 public:
  enum class State {
    None,       // not taken (a GameLock made by default or moved from)
    Held,       // taken by this process
    Inherited,  // the descriptor named in QN_GAME_LOCK_FD is this game's KVDOOR.LCK,
                // locked by the process that started us: used, not taken again
    Busy,       // another process held it for the whole wait; holder() says who when it can
    Refused,    // the lock folder may not be used (a link, a FIFO, a regular file, a folder
                // of another account, a game directory that is not safe, a file system
                // without flock...): problem() says what and the fix
  };

  GameLock() = default;  // not held
  // Takes (or inherits) the game lock of the open game directory `game`, waiting as `wait`
  // says (limit 0: try once). On Held, writes `me` as the note. Nothing else: finishing an
  // unfinished change is the caller's business (change_note.h).
  static GameLock Take(const GameDir& game, const GameHolder& me, const LockWait& wait);

  ~GameLock();
  GameLock(GameLock&& other) noexcept;
  GameLock& operator=(GameLock&& other) noexcept;
  GameLock(const GameLock&) = delete;
  GameLock& operator=(const GameLock&) = delete;

  State state() const { return state_; }
  bool held() const { return state_ == State::Held || state_ == State::Inherited; }
  const std::optional<GameHolder>& holder() const { return holder_; }
  const std::string& problem() const { return problem_; }
  int fd() const { return fd_; }
  // Lets programs this process starts use the lock: clears close-on-exec on fd() and sets
  // QN_GAME_LOCK_FD in this process's environment (taken back when the lock is given back).
  void PassOn();

  // One line for a writer that did not get the lock: who holds it, or problem().
  std::string Message() const;

 private:
  void Release();

  State state_ = State::None;
  int fd_ = -1;        // the lock folder
  int lockFile_ = -1;  // Windows: kGameLockFile, whose first byte is locked; Unix: unused
  bool passedOn_ = false;
  std::optional<GameHolder> holder_;
  std::string problem_;
};

}  // namespace dosfs

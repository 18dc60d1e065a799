// The game lock: what stands in the lock folder's place is refused and never followed,
// created through or waited on; who holds the game is read from the note; a killed holder
// keeps no one out; a started program inherits the hold only for this game.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>

#include "dosfs/game_lock.h"
#include "other_users.h"

// Named, as the test files are compiled together.
namespace game_lock_test {
namespace {

namespace fs = std::filesystem;
using qn::testing_support::ReachableDir;
using qn::testing_support::RunAsUser;

constexpr uid_t kFolderOwner = 4241, kRunner = 4242, kOther = 4243;
constexpr gid_t kGroup = 4340;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

dosfs::LockWait Once() {
  dosfs::LockWait wait;
  wait.limit = std::chrono::milliseconds(0);
  return wait;
}

dosfs::GameHolder Caller(const std::string& name, const std::string& node) {
  dosfs::GameHolder caller;
  caller.kind = dosfs::GameHolder::Kind::Caller;
  caller.name = name;
  caller.node = node;
  caller.since = static_cast<int64_t>(std::time(nullptr));
  caller.pid = ::getpid();
  return caller;
}

std::string Clock(int64_t since) {
  const auto t = static_cast<std::time_t>(since);
  std::tm tm {};
  ::localtime_r(&t, &tm);
  char text[8];
  std::strftime(text, sizeof text, "%H:%M", &tm);
  return text;
}

// A process that holds the game as `who` until it is killed; returns once it holds it.
pid_t StartHolder(const fs::path& game, const dosfs::GameHolder& who) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    const dosfs::GameLock lock = dosfs::GameLock::Take(dosfs::OpenGameDir(game), who, Once());
    const char state = lock.state() == dosfs::GameLock::State::Held ? 'H' : 'x';
    (void)::write(ready[1], &state, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char state = 0;
  const bool held = ::read(ready[0], &state, 1) == 1 && state == 'H';
  ::close(ready[0]);
  return held ? pid : -1;
}

void Kill(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// Anything but a folder of ours in the lock folder's place is refused at once, with its
// name and the fix, and left as it was: the link's target is not made (root's timed job
// made /etc/nologin through one), the FIFO not opened, the file not written.
TEST(GameLock, ALinkAFifoAFileOrAnotherAccountsFolderIsRefusedAndLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "other users' folders need root to make";
  ReachableDir root;
  const fs::path game = root / "game", home = root / "home";
  fs::create_directory(game);
  fs::create_directory(home);
  ASSERT_EQ(::chown(game.c_str(), kFolderOwner, kGroup), 0);
  ASSERT_EQ(::chmod(game.c_str(), 0775), 0);
  const fs::path lock = game / dosfs::kGameLockFolder;
  const struct {
    const char* what;
    std::function<void()> make;
    const char* said;
  } cases[] = {
      {"a link to a missing file", [&] { fs::create_symlink(home / "nologin", lock); }, "is a link"},
      {"a link to a folder", [&] { fs::create_symlink(home, lock); }, "is a link"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); }, "is a FIFO"},
      {"a regular file", [&] { std::ofstream(lock) << "flock(1) made me\n"; }, "is a regular file"},
      {"another member's folder",
       [&] {
         fs::create_directory(lock);
         ASSERT_EQ(::chown(lock.c_str(), kOther, kGroup), 0);
       },
       "belongs to 4243"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const struct stat before = [&] {
      struct stat st {};
      ::lstat(lock.c_str(), &st);
      return st;
    }();
    const int refused = RunAsUser(kRunner, kGroup, [&] {
      const dosfs::GameLock taken = dosfs::GameLock::Take(dosfs::OpenGameDir(game), dosfs::GameHolder::Sysop("reset"), Once());
      const std::string message = taken.Message();
      const bool named = message.find(lock.string()) != std::string::npos &&
                         message.find(c.said) != std::string::npos && message.find("remove it") != std::string::npos;
      return taken.state() == dosfs::GameLock::State::Refused && !taken.held() && named ? 0 : 1;
    });
    EXPECT_EQ(refused, 0);
    struct stat after {};
    ASSERT_EQ(::lstat(lock.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_FALSE(fs::exists(home / "nologin"));
    EXPECT_TRUE(fs::is_empty(home));
    if (fs::is_regular_file(fs::symlink_status(lock))) {
      EXPECT_EQ(ReadText(lock), "flock(1) made me\n");
    }
    fs::remove_all(lock);
  }
}

// Made by a member under root's usual umask, the folder is still the group's to lock.
TEST(GameLock, ANewLockFolderIsTheGroupsWhateverTheUmask) {
  if (::geteuid() != 0) GTEST_SKIP() << "other users need root to play";
  ReachableDir root;
  const fs::path game = root / "game";
  fs::create_directory(game);
  ASSERT_EQ(::chown(game.c_str(), kFolderOwner, kGroup), 0);
  ASSERT_EQ(::chmod(game.c_str(), 0775), 0);
  EXPECT_EQ(RunAsUser(kRunner, kGroup, [&] {
              ::umask(022);
              const dosfs::GameLock lock = dosfs::GameLock::Take(dosfs::OpenGameDir(game), dosfs::GameHolder::Sysop("reset"), Once());
              return lock.state() == dosfs::GameLock::State::Held ? 0 : 1;
            }),
            0);
  struct stat st {};
  ASSERT_EQ(::lstat((game / dosfs::kGameLockFolder).c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0770u);
  EXPECT_EQ(st.st_gid, kGroup);
  EXPECT_TRUE(fs::is_empty(game / dosfs::kGameLockFolder));  // the note went with its holder
  // The runner's folder is another member's lock folder now, and still the game's.
  EXPECT_EQ(RunAsUser(kOther, kGroup, [&] {
              const dosfs::GameLock lock = dosfs::GameLock::Take(dosfs::OpenGameDir(game), dosfs::GameHolder::Sysop("reset"), Once());
              return lock.state() == dosfs::GameLock::State::Refused ? 0 : 1;
            }),
            0);
}

// Whoever finds the game busy is told who holds it; a holder killed outright leaves its
// note behind, and yet the next run takes the game at once and writes its own.
TEST(GameLock, BusyNamesTheHolderAndAKilledHolderKeepsNoOneOut) {
  ReachableDir game;
  const dosfs::GameHolder jane = Caller("Jane Doe", "2");
  const pid_t holder = StartHolder(game.path(), jane);
  ASSERT_GT(holder, 0);
  {
    const dosfs::GameLock busy = dosfs::GameLock::Take(dosfs::OpenGameDir(game.path()), dosfs::GameHolder::Sysop("reset"), Once());
    EXPECT_EQ(busy.state(), dosfs::GameLock::State::Busy);
    EXPECT_FALSE(busy.held());
    ASSERT_TRUE(busy.holder().has_value());
    EXPECT_EQ(busy.Message(), "a caller is in the game: Jane Doe on node 2 since " + Clock(jane.since));
  }
  Kill(holder);
  EXPECT_TRUE(fs::exists(game / dosfs::kGameLockFolder / dosfs::kGameHolderNote));
  const dosfs::GameHolder sysop = dosfs::GameHolder::Sysop("empire editor");
  const dosfs::GameLock mine = dosfs::GameLock::Take(dosfs::OpenGameDir(game.path()), sysop, Once());
  EXPECT_EQ(mine.state(), dosfs::GameLock::State::Held);
  const auto note = dosfs::GameHolder::FromNote(ReadText(game / dosfs::kGameLockFolder / dosfs::kGameHolderNote));
  ASSERT_TRUE(note.has_value());
  EXPECT_EQ(note->Describe(), sysop.Describe());
  EXPECT_EQ(note->pid, ::getpid());
}

// A wait ends as soon as the holder leaves (a timed reset waiting for the caller).
TEST(GameLock, AWaitEndsWhenTheHolderLeaves) {
  ReachableDir game;
  const pid_t holder = StartHolder(game.path(), Caller("Jane Doe", ""));
  ASSERT_GT(holder, 0);
  int announced = 0;
  dosfs::LockWait wait;
  wait.limit = std::chrono::seconds(30);
  wait.announceAfter = std::chrono::milliseconds(100);
  wait.waiting = [&] { ++announced; };
  wait.poll = [&, polls = 0]() mutable {
    if (++polls == 5) Kill(holder);
  };
  const dosfs::GameLock lock = dosfs::GameLock::Take(dosfs::OpenGameDir(game.path()), dosfs::GameHolder::Sysop("reset"), wait);
  EXPECT_EQ(lock.state(), dosfs::GameLock::State::Held);
  EXPECT_EQ(announced, 1);
}

// A program started by the holder finds the descriptor in the environment and uses it;
// the variable does not make it the holder of another game, and a descriptor of the lock
// folder that holds no lock is no hold.
TEST(GameLock, AStartedProgramInheritsTheHoldOfThisGameOnly) {
  ReachableDir a, b;
  const pid_t other = ::fork();
  if (other == 0) {
    dosfs::GameLock lock = dosfs::GameLock::Take(dosfs::OpenGameDir(a.path()), dosfs::GameHolder::Sysop("qnutils hold"), Once());
    if (!lock.held()) ::_exit(10);
    lock.PassOn();
    // What an exec'd program sees: the variable, and the folder open under that number.
    const std::string command = "readlink /proc/self/fd/$" + std::string(dosfs::kGameLockVariable);
    FILE* out = ::popen(command.c_str(), "r");
    char line[4096] = {};
    const bool seen = out != nullptr && std::fgets(line, sizeof line, out) != nullptr;
    if (out != nullptr) ::pclose(out);
    if (!seen || std::string(line) != (a / dosfs::kGameLockFolder).string() + "\n") ::_exit(11);
    const pid_t child = ::fork();
    if (child == 0) {
      const dosfs::GameLock here = dosfs::GameLock::Take(dosfs::OpenGameDir(a.path()), dosfs::GameHolder::Sysop("reset"), Once());
      const dosfs::GameLock there = dosfs::GameLock::Take(dosfs::OpenGameDir(b.path()), dosfs::GameHolder::Sysop("reset"), Once());
      ::_exit(here.state() == dosfs::GameLock::State::Inherited && there.state() == dosfs::GameLock::State::Held ? 0 : 12);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child's inheriting took nothing from us: our note stands.
    const bool ours = ReadText(a / dosfs::kGameLockFolder / dosfs::kGameHolderNote).find("tool=qnutils hold") != std::string::npos;
    ::_exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? (ours ? 0 : 13) : 12);
  }
  int status = 0;
  ::waitpid(other, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // A descriptor of the folder that a process opened without locking it.
  const pid_t holder = StartHolder(a.path(), Caller("Jane Doe", "1"));
  ASSERT_GT(holder, 0);
  const int unlocked = ::open((a / dosfs::kGameLockFolder).c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(unlocked, 0);
  ::setenv(dosfs::kGameLockVariable, std::to_string(unlocked).c_str(), 1);
  const dosfs::GameLock busy = dosfs::GameLock::Take(dosfs::OpenGameDir(a.path()), dosfs::GameHolder::Sysop("reset"), Once());
  EXPECT_EQ(busy.state(), dosfs::GameLock::State::Busy);
  ::unsetenv(dosfs::kGameLockVariable);
  ::close(unlocked);
  Kill(holder);
}

// The note keeps any byte of a caller's name; shown, control bytes cannot steer the
// sysop's terminal.
TEST(GameHolder, TheNoteKeepsEveryByteAndDescribeEscapesControls) {
  dosfs::GameHolder caller = Caller("Evil\x1b]0;owned\x07\nname\\x41", "3");
  const auto back = dosfs::GameHolder::FromNote(caller.Note());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->name, caller.name);
  EXPECT_EQ(back->since, caller.since);
  const std::string note = caller.Note();
  EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), 6);
  EXPECT_EQ(back->Describe(), "a caller is in the game: Evil\\x1B]0;owned\\x07\\x0Aname\\x41 on node 3 since " +
                                  Clock(caller.since));
  EXPECT_FALSE(dosfs::GameHolder::FromNote("not a note\n").has_value());

  const struct {
    const char* tool;
    const char* said;
  } tools[] = {{"empire editor", "with the empire editor since "}, {"qnutils hold", "with qnutils hold since "}};
  for (const auto& t : tools) {
    dosfs::GameHolder sysop = dosfs::GameHolder::Sysop(t.tool);
    sysop.name = "alice";
    EXPECT_EQ(sysop.Describe(), "the sysop (alice) is maintaining the game " + std::string(t.said) + Clock(sysop.since));
  }
  dosfs::GameHolder yesterday = dosfs::GameHolder::Sysop("reset");
  yesterday.since -= 3 * 24 * 3600;
  EXPECT_NE(yesterday.Describe().find(" since 20"), std::string::npos) << yesterday.Describe();
}

}  // namespace
}  // namespace game_lock_test

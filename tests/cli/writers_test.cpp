// Writers in a shared game directory: a lock held by another program, signals while a
// game is written, temporary files that killed runs left, and the modes of new files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <random>
#include <thread>

#include "qnutils_process.h"

namespace qn::cli_test {
namespace {

namespace ex = expected;
namespace fs = std::filesystem;

// The writers' lock of the game directory, held by another program (any member of the
// group can take it), and the writers' wait set to `seconds`.
class HeldLock {
 public:
  HeldLock(const GameDir& game, const char* seconds) : fd_(::open(game.path().c_str(), O_RDONLY | O_DIRECTORY)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    ::setenv("QNUTILS_LOCK_WAIT", seconds, 1);
  }
  ~HeldLock() {
    ::unsetenv("QNUTILS_LOCK_WAIT");
    ::close(fd_);
  }

 private:
  int fd_;
};

TEST(HeldLock, EachWriterSaysItWaitsThenGivesUpNamingTheLock) {
  const struct {
    std::vector<std::string> args;
    std::string name;
  } cases[] = {{{"set", "bank_interest=12"}, "set"}, {{"reset", "--yes"}, "reset"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    game.Write("QN6REG.DAT", ex::DefaultNamesFile());
    const auto before = game.Files();
    const HeldLock lock(game, "2");
    const Result r = game.Run(c.args);
    EXPECT_EQ(r.exitCode, 1);
    const std::string dir = game.path().string();
    EXPECT_EQ(r.err, "qnutils " + c.name + ": waiting for another program's lock on the game directory " + dir +
                         " (2 s at most)\n" + "qnutils " + c.name + ": the game directory " + dir +
                         " is locked by another writer (a flock on the folder itself); gave up after 2 s "
                         "(lslocks shows who holds it) (error 5)\n");
    EXPECT_EQ(game.Files(), before);
  }
}

// A signal still ends a writer that waits: it has written nothing yet.
TEST(HeldLock, ASignalEndsAWaitingWriterAtOnce) {
  GameDir game;
  game.Write("QN6REG.DAT", ex::DefaultNamesFile());
  const HeldLock lock(game, "600");
  const pid_t pid = game.Start({"set", "bank_interest=12"});
  // The writer says that it waits once it has waited a second.
  for (int i = 0; i < 600 && game.ErrorsSoFar().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_NE(game.ErrorsSoFar(), "") << "the writer never said it waits";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_EQ(game.Finish(pid).exitCode, 128 + SIGTERM);
  EXPECT_EQ(game.Read("QN6REG.DAT"), ex::DefaultNamesFile());
}

// A reset interrupted at any moment leaves one whole game, the old or the new: the
// files of one are never found beside the files of the other, and none is missing.
TEST(Signals, AnInterruptedResetLeavesTheOldGameOrTheNewWhole) {
  GameDir reference;
  ASSERT_EQ(reference.Run({"reset", "--yes", "--set", "turns_per_day=7"}).exitCode, 0);
  reference.Write("MESSAGES.QN", Bytes(1731, 4));
  reference.Write("REPORTS.QN", Bytes(1220, 5));
  const auto oldGame = reference.Files();
  ASSERT_EQ(reference.Run({"reset", "--yes", "--set", "turns_per_day=9"}).exitCode, 0);
  const auto newGame = reference.Files();
  ASSERT_NE(oldGame, newGame);

  std::mt19937 random(20261213);
  int interrupted = 0;
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    for (int run = 0; run < 15; ++run) {
      SCOPED_TRACE(std::to_string(sig) + " in run " + std::to_string(run));
      GameDir game;
      for (const auto& [name, bytes] : oldGame) game.Write(name, bytes);
      const pid_t pid = game.Start({"reset", "--yes", "--set", "turns_per_day=9"});
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
      ::kill(pid, sig);
      const Result r = game.Finish(pid);
      // Ended by the signal before it began, or after the new game was in place.
      EXPECT_TRUE(r.exitCode == -1 || r.exitCode == 0 || r.exitCode == 128 + sig) << r.exitCode << " " << r.err;
      interrupted += r.exitCode == 128 + sig;
      const auto now = game.Files();
      EXPECT_TRUE(now == oldGame || now == newGame) << now.size() << " files";
    }
  }
  RecordProperty("ended_after_the_save", interrupted);
}

// A run killed outright (SIGKILL) leaves its temporary file: `check` lists it, and the
// next run of the same user that rewrites the file removes it once it is surely dead.
TEST(TemporaryFiles, CheckListsThemAndTheNextRunRemovesItsOwn) {
  GameDir game;
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  const std::string stale = "QN6REG.DAT.01234567890123456789.tmp", fresh = "QN6REG.DAT.98765432109876543210.tmp";
  game.Write(stale, Bytes(10, 1));
  game.Write(fresh, Bytes(10, 1));
  const timespec old[2] = {{std::time(nullptr) - 600, 0}, {std::time(nullptr) - 600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (game.path() / stale).c_str(), old, 0), 0);

  const Result check = game.Run({"check"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.out.find(stale + ": a temporary file that a run ended before it could remove it"), std::string::npos)
      << check.out;
  char written[32];
  const time_t then = old[0].tv_sec;
  std::strftime(written, sizeof written, "written %Y-%m-%d %H:%M UTC", std::gmtime(&then));
  EXPECT_NE(check.out.find(written), std::string::npos) << check.out;
  EXPECT_NE(check.out.find(fresh + ": "), std::string::npos) << check.out;

  ASSERT_EQ(game.Run({"set", "bank_interest=12"}).exitCode, 0);
  EXPECT_FALSE(fs::exists(game.path() / stale));
  EXPECT_TRUE(fs::exists(game.path() / fresh));  // perhaps a run that still writes it
}

// Root's reset in a shared game directory (set-group-ID, group-writable) under root's
// usual umask: every file it makes is the group's to read and write. `check` names a
// file the group cannot write, with its owner and mode.
TEST(NewFiles, ResetByRootInASharedDirectoryLeavesEveryFileTheGroups) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to a group needs root";
  constexpr gid_t kGroup = 4370;
  GameDir game;
  ASSERT_EQ(::chown(game.path().c_str(), 0, kGroup), 0);
  ASSERT_EQ(::chmod(game.path().c_str(), 02775), 0);
  const mode_t mask = ::umask(022);
  const Result reset = game.Run({"reset", "--yes"});
  ::umask(mask);
  ASSERT_EQ(reset.exitCode, 0) << reset.err;
  for (const auto& [name, bytes] : game.Files()) {
    struct stat st {};
    ASSERT_EQ(::stat((game.path() / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u) << name;
    EXPECT_EQ(st.st_gid, kGroup) << name;
  }
  EXPECT_EQ(game.Run({"check"}).out, "");

  ASSERT_EQ(::chmod((game.path() / "GAMESET.QN").c_str(), 0644), 0);
  const Result check = game.Run({"check"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_EQ(check.out, "GAMESET.QN: the game directory's group 4370 cannot read and write it (owner root, group 4370, "
                       "mode 0644): chmod ug+rw GAMESET.QN\n");
}

}  // namespace
}  // namespace qn::cli_test

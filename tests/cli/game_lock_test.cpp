// The game lock and the all-or-nothing change from the command line: a caller in the game
// keeps the writing subcommands out (or makes them wait), `hold` runs a command under the
// lock, a lock folder that is not one is refused, and an unfinished change is reported by
// `check`, refused by the readers and finished by the next writer.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "dosfs/change_note.h"
#include "dosfs/game_lock.h"
#include "qnutils_process.h"

namespace qn::cli_test {
namespace {

namespace ex = expected;
namespace fs = std::filesystem;

// 1 March 1996, 14:02 UTC: the day the programs' clock is stopped at.
constexpr int64_t kCallerSince = 825638400 + 14 * 3600 + 2 * 60;

// A caller in the game, as the door holds it, until Leave or the end.
class CallerInGame {
 public:
  explicit CallerInGame(const GameDir& game) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      dosfs::GameHolder jane;
      jane.kind = dosfs::GameHolder::Kind::Caller;
      jane.name = "Jane Doe";
      jane.node = "2";
      jane.since = kCallerSince;
      dosfs::LockWait once;
      once.limit = std::chrono::milliseconds(0);
      const dosfs::GameLock lock = dosfs::GameLock::Take(dosfs::OpenGameDir(game.path()), jane, once);
      const char held = lock.held() ? 'y' : 'n';
      (void)!::write(ready[1], &held, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    EXPECT_EQ(::read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    ::close(ready[0]);
  }
  ~CallerInGame() { Leave(); }
  void Leave() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);  // however the game ends, the lock goes with it
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

TEST(GameLock, ACallerInTheGameKeepsTheWritersOutOrMakesThemWait) {
  GameDir game;
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  const auto before = game.Files();
  CallerInGame jane(game);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"reset", "--yes"}, {"set", "bank_interest=12"}, {"hold", "--", "true"}}) {
    SCOPED_TRACE(args.front());
    const Result r = game.Run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "qnutils " + args.front() + ": a caller is in the game: Jane Doe on node 2 since 14:02\n");
    EXPECT_EQ(game.Files(), before);
  }
  // The readers need no lock.
  EXPECT_EQ(game.Run({"settings"}).exitCode, 0);

  // A timed reset waits, says so after a second, and goes ahead once the caller has left.
  const pid_t reset = game.Start({"reset", "--yes", "--wait", "60"});
  for (int i = 0; i < 500 && !game.ErrorsSoFar().ends_with('\n'); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(game.ErrorsSoFar(), "qnutils reset: a caller is in the game: Jane Doe on node 2 since 14:02; waiting for "
                                "the game to be free (60 s at most)\n");
  jane.Leave();
  const Result r = game.Finish(reset);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");  // quiet on success
}

// `hold` runs its command under the lock and gives its exit code; a qnutils run it starts
// inherits the lock, while a run of its own (without the inherited descriptor) is told
// that the sysop holds the game.
TEST(GameLock, HoldRunsACommandUnderTheLock) {
  GameDir game;
  const std::string q = QNUTILS_BIN, dir = game.path().string();
  const Result r = game.Run(
      {"hold", "--", "sh", "-c",
       q + " -C " + dir + " reset --yes && (unset " + dosfs::kGameLockVariable + "; " + q + " -C " + dir +
           " set bank_interest=12; echo \"own run: $?\"); exit 7"});
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_EQ(r.out, "own run: 1\n");
  EXPECT_EQ(r.err, "qnutils set: the sysop (" + dosfs::UserName(::geteuid()) +
                       ") is maintaining the game with qnutils hold since 06:00\n");
  EXPECT_EQ(game.Run({"hold", "--", "/nonexistent/command"}).exitCode, 127);
  EXPECT_EQ(game.Run({"hold"}).exitCode, 2);
  EXPECT_EQ(game.Run({"hold", "--wait", "soon", "--", "true"}).exitCode, 2);
  // Given back when the command ended.
  EXPECT_EQ(game.Run({"set", "bank_interest=12"}).exitCode, 0);
}

// What a member or flock(1) may leave in the lock folder's place is refused with its name
// and the fix, and left as it was.
TEST(GameLock, ARegularFileInTheLockFoldersPlaceIsRefused) {
  GameDir game;
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  fs::remove(game.path() / "KVDOOR.LCK");
  game.Write("KVDOOR.LCK", Bytes{});
  const Result r = game.Run({"reset", "--yes"});
  EXPECT_EQ(r.exitCode, 1);
  const std::string lock = (game.path() / "KVDOOR.LCK").string();
  EXPECT_EQ(r.err, "qnutils reset: " + lock + " is a regular file, not the game lock's folder: it is not used; remove it (rm " +
                       lock + ") and try again\n");
  EXPECT_TRUE(fs::is_regular_file(game.path() / "KVDOOR.LCK"));
}

// A reset cut short after its note: `check` names the change and what the next writer does,
// the readers refuse to read a half-changed game, and the next writer finishes it.
TEST(UnfinishedChange, CheckNamesItTheReadersRefuseAndTheNextWriterFinishesIt) {
  GameDir game;
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  game.Write("EVENTS2.QN", Bytes(10, 6));
  const Bytes oldEmpires = game.Read("EMPIRES.QN");
  Bytes newEmpires = oldEmpires;
  newEmpires[100] ^= 0xFF;
  const std::string temp = "EMPIRES.QN.01234567890123456789.tmp";
  game.Write(temp, newEmpires);
  const dosfs::ChangeNote note{{"EVENTS2.QN"}, {{"EMPIRES.QN", temp}}};
  const std::string text = note.Text();
  game.Write(dosfs::kChangeNoteFile, Bytes(text.begin(), text.end()));
  const std::string dir = game.path().string();
  const std::string change = "an unfinished change of EMPIRES.QN and EVENTS2.QN (" + dir + "/QNCHANGE.JNL)";

  const Result check = game.Run({"check"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_EQ(check.out, "QNCHANGE.JNL: " + change +
                           ": a run was cut short in the middle of a change; the next run that writes the game (reset, "
                           "set, hold, an editor, the door) first finishes it: it erases EVENTS2.QN, puts the new "
                           "EMPIRES.QN in place (qnutils -C " + dir + " hold -- true does only that)\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"settings"}, {"empires"}, {"bulletin"}}) {
    SCOPED_TRACE(args.front());
    const Result r = game.Run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "qnutils " + args.front() + ": " + change +
                         ": the game is half changed until it is finished; qnutils -C " + dir +
                         " hold -- true finishes it\n");
  }
  const Result set = game.Run({"set", "bank_interest=12"});
  EXPECT_EQ(set.exitCode, 0);
  EXPECT_EQ(set.err, "qnutils set: finished " + change + ", left by a run cut short\n");
  EXPECT_EQ(game.Read("EMPIRES.QN"), newEmpires);
  EXPECT_FALSE(fs::exists(game.path() / "EVENTS2.QN"));
  EXPECT_FALSE(fs::exists(game.path() / temp));
  EXPECT_FALSE(fs::exists(game.path() / dosfs::kChangeNoteFile));
  EXPECT_EQ(game.Run({"check"}).exitCode, 0);
}

}  // namespace
}  // namespace qn::cli_test

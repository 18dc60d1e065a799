// A really full disk (a small tmpfs filled up): a rewrite is no worse than overwriting
// the files where they are, as the game's own order did.
#include <gtest/gtest.h>

#include "qnutils_process.h"
#include "small_file_system.h"

namespace qn::cli_test {
namespace {

namespace ex = expected;
using testing_support::SmallFileSystem;

// `set` saves the names record as the names editor's Quit & Save does: a file that keeps
// its size needs no free page.
TEST(FullDisk, SavingTheNamesNeedsNoRoom) {
  GameDir game;
  SmallFileSystem disk(game.path(), 256 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  game.Write("QN6REG.DAT", ex::DefaultNamesFile());
  disk.LeaveFree(0);
  const Result r = game.Run({"set", "bank_interest=12"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  Bytes names = ex::DefaultNamesFile();
  ex::Put16(names, ex::names::kBankInterest, 12);
  EXPECT_EQ(game.Read("QN6REG.DAT"), names);
}

// A reset over an old game on a full disk: with backups kept, there is no room for the
// backup, and the reset stops before it changes anything, saying so. With none kept
// (QNUTILS_BACKUPS=0), the old messages and reports it erases anyway make the room, and
// the new game is complete; with nothing to erase and no room for the new EVENTS.QN it
// stops with error 101, every file as it was.
TEST(FullDisk, ABackupThatFindsNoRoomStopsTheResetBeforeAnyChange) {
  GameDir game;
  SmallFileSystem disk(game.path(), 256 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);  // the first backup: BACKUPS is there
  game.Write("MESSAGES.QN", Bytes(1731 * 20, 3));
  disk.LeaveFree(0);
  const auto before = game.Files();
  const Result r = game.Run({"reset", "--yes"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("qnutils reset: BACKUPS/19960301-060000-02: no room for the backup of the game, so "
                                "the reset was stopped before it changed anything (error 101)\n"))
      << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(game.Files(), before);
  // Nothing of the cut backup is left behind.
  std::vector<std::string> backups;
  for (const auto& e : std::filesystem::directory_iterator(game.path() / "BACKUPS"))
    backups.push_back(e.path().filename().string());
  EXPECT_EQ(backups, std::vector<std::string>{"19960301-060000"});
}

TEST(FullDisk, WithoutBackupsAResetErasesTheOldGameFirst) {
  ::setenv("QNUTILS_BACKUPS", "0", 1);
  for (const bool oldGame : {true, false}) {
    SCOPED_TRACE(oldGame ? "an old game with messages and reports" : "no events, messages or reports");
    GameDir game;
    SmallFileSystem disk(game.path(), 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
    if (oldGame) {
      game.Write("MESSAGES.QN", Bytes(1731 * 20, 3));
      game.Write("REPORTS.QN", Bytes(1220 * 20, 4));
      game.Write("EVENTS.QN", Bytes(285 * 30, 1));
    } else {
      std::filesystem::remove(game.path() / "EVENTS.QN");
    }
    disk.LeaveFree(0);
    auto before = game.Files();
    before.erase("FILLER");

    const Result r = game.Run({"reset", "--yes"});
    auto after = game.Files();
    after.erase("FILLER");
    if (oldGame) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(r.out, "");  // quiet on success, for timed events
      EXPECT_EQ(after.at("EVENTS.QN"), ex::NewEventsFile(5));
      EXPECT_EQ(after.at("EMPIRES.QN"), before.at("EMPIRES.QN"));  // the same new game, written in place
      EXPECT_FALSE(after.count("MESSAGES.QN"));
      EXPECT_FALSE(after.count("REPORTS.QN"));
    } else {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.err, "qnutils reset: EVENTS.QN: Disk write error. (error 101)\n");
      EXPECT_EQ(after, before);
    }
  }
  ::unsetenv("QNUTILS_BACKUPS");
}

}  // namespace
}  // namespace qn::cli_test

// The sysop's safety net: a backup before every reset and `restore`, the change log of
// every change, and the writing subcommands quiet when they succeed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "dosfs/game_dir.h"
#include "qnutils_process.h"

namespace qn::cli_test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Backups(const GameDir& game) {
  std::vector<std::string> names;
  if (!fs::exists(game.path() / "BACKUPS")) return names;
  for (const auto& e : fs::directory_iterator(game.path() / "BACKUPS")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> LogLines(const GameDir& game) {
  std::vector<std::string> lines;
  std::istringstream in(Slurp(game.path() / "CHANGES.LOG"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A game in play: every file a reset writes or erases, each with bytes of its own.
void PlayedGame(const GameDir& game) {
  ASSERT_EQ(game.Run({"reset", "--yes", "--set", "turns_per_day=9"}).exitCode, 0);
  Bytes empires = game.Read("EMPIRES.QN");
  for (int i = 0; i < 4; ++i) empires[1134 + 62 + i] = i == 0 ? 7 : 0;  // slot B in use: player 7
  game.Write("EMPIRES.QN", empires);
  game.Write("MESSAGES.QN", Bytes(1731 * 2, 3));
  game.Write("REPORTS.QN", Bytes(1220, 4));
  game.Write("EVENTS2.QN", Bytes(10, 5));
}

// A reset leaves a whole backup, quietly; `restore` brings back the exact bytes of every
// game file (erasing none that the old game had), and keeps the game it replaced.
TEST(Backups, AResetLeavesAWholeBackupAndRestoreBringsBackEveryByte) {
  GameDir game;
  PlayedGame(game);
  const auto played = game.Files();
  const Result reset = game.Run({"reset", "--yes"});
  EXPECT_EQ(reset.exitCode, 0) << reset.err;
  EXPECT_EQ(reset.out, "");
  EXPECT_EQ(reset.err, "");
  ASSERT_EQ(Backups(game), std::vector<std::string>{"19960301-060000"});
  EXPECT_NE(game.Files(), played);

  const Result list = game.Run({"backups"});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.out.substr(0, 59), "19960301-060000     1996-03-01 06:00:00 +0000    1 players ");
  EXPECT_EQ(list.out.find("NOT WHOLE"), std::string::npos) << list.out;
  EXPECT_EQ(game.Run({"check"}).out, "");

  const Result restore = game.Run({"restore", "19960301-060000"});
  EXPECT_EQ(restore.exitCode, 0) << restore.err;
  EXPECT_EQ(restore.out, "");
  EXPECT_EQ(game.Files(), played);
  // The game it replaced is a backup of its own; -v names it.
  EXPECT_EQ(Backups(game), (std::vector<std::string>{"19960301-060000", "19960301-060000-02"}));
  const Result again = game.Run({"restore", "-v", "19960301-060000-02"});
  EXPECT_EQ(again.out, "The game of BACKUPS/19960301-060000-02 is back; the game before it is in "
                       "BACKUPS/19960301-060000-03\n");
  EXPECT_EQ(game.Files().count("MESSAGES.QN"), 0u);  // the new game had none: erased
}

// The last QNUTILS_BACKUPS are kept, the oldest go; 0 keeps none.
TEST(Backups, TheOldestBeyondTheNumberKeptAreRemoved) {
  GameDir game;
  PlayedGame(game);
  ::setenv("QNUTILS_BACKUPS", "3", 1);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  EXPECT_EQ(Backups(game),
            (std::vector<std::string>{"19960301-060000-03", "19960301-060000-04", "19960301-060000-05"}));
  ::setenv("QNUTILS_BACKUPS", "0", 1);
  const Result r = game.Run({"reset", "--yes", "-v"});
  EXPECT_EQ(r.out, "Quenlor 6 has been reset!\nNo backup was kept (QNUTILS_BACKUPS=0).\n");
  EXPECT_EQ(Backups(game).size(), 3u);
  ::unsetenv("QNUTILS_BACKUPS");
}

// A backup with a file missing is refused by restore, which changes nothing, and named
// by check.
TEST(Backups, ABackupWithAFileMissingIsRefusedAndNamedByCheck) {
  GameDir game;
  PlayedGame(game);
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  fs::remove(game.path() / "BACKUPS" / "19960301-060000" / "EMPIRES.QN");
  const auto before = game.Files();
  const Result r = game.Run({"restore", "19960301-060000"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "qnutils restore: backup 19960301-060000 is not whole (EMPIRES.QN missing); nothing was restored\n");
  EXPECT_EQ(game.Files(), before);
  EXPECT_EQ(Backups(game).size(), 1u);  // no backup of the game was made for nothing

  const Result check = game.Run({"check"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_EQ(check.out, "BACKUPS/19960301-060000: not whole (EMPIRES.QN missing); restore refuses it\n");
  EXPECT_NE(game.Run({"backups"}).out.find("NOT WHOLE: EMPIRES.QN missing"), std::string::npos);
  // A backup that takes unusual room (a file its list does not name, here) is named too.
  game.Write("BACKUPS/19960301-060000/EXTRA.BIN", Bytes(2 << 20, 1));
  const Result big = game.Run({"check"});
  EXPECT_NE(big.out.find("BACKUPS/19960301-060000: takes "), std::string::npos) << big.out;
  EXPECT_NE(big.out.find("files its list does not name: EXTRA.BIN\n"), std::string::npos) << big.out;
  EXPECT_EQ(game.Run({"restore", "../BACKUPS"}).exitCode, 2);
  EXPECT_EQ(game.Run({"restore", "19990101-000000"}).exitCode, 1);
}

// One line for each kind of change, with the old and the new value, the account, the
// tool and the time with its zone; `log --since` leaves the older out.
TEST(ChangeLog, EachKindOfChangeIsOneLineWithItsOldAndNewValue) {
  GameDir game;
  PlayedGame(game);
  const Result set = game.Run({"set", "bank_interest=12", "bank=Caf\xC3\xA9 \"Bank\""});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(set.out, "");
  ASSERT_EQ(game.Run({"reset", "--yes", "--set", "attacks_per_day=4"}).exitCode, 0);
  ASSERT_EQ(game.Run({"restore", "19960301-060000"}).exitCode, 0);
  ASSERT_EQ(game.Run({"hold", "--", "true"}).exitCode, 0);
  const std::string stamp = "1996-03-01 06:00:00 +0000 " + dosfs::UserName(::getuid()) + " ";
  const std::vector<std::string> expected = {
      stamp + "reset --yes: new game (no backup kept)",
      stamp + "reset --yes: turns_per_day: 5 -> 9",
      stamp + "set: bank_interest: 10 -> 12",
      stamp + "set: bank: \"The Inter-Planetary Bank\" -> \"Café \\\"Bank\\\"\"",
      stamp + "reset --yes: new game (the old game kept in BACKUPS/19960301-060000)",
      stamp + "reset --yes: attacks_per_day: 2 -> 4",
      stamp + "restore: game restored from BACKUPS/19960301-060000 (made 1996-03-01 06:00:00 +0000, 1 players); "
              "the game before kept in BACKUPS/19960301-060000-02",
      stamp + "hold: ran true (exit code 0)",
  };
  EXPECT_EQ(LogLines(game), expected);
  const Result log = game.Run({"log", "--since", "1996-03-01 06:00"});
  EXPECT_EQ(log.exitCode, 0);
  EXPECT_EQ(std::count(log.out.begin(), log.out.end(), '\n'), 8);
  EXPECT_EQ(game.Run({"log", "--since", "1996-03-02"}).out, "");
  EXPECT_EQ(game.Run({"log", "--since", "yesterday"}).exitCode, 2);
}

// Two `set` runs held off by the game lock take turns through --wait; both are logged.
TEST(ChangeLog, TwoSetRunsTakingTurnsThroughWaitAreBothLogged) {
  GameDir game;
  PlayedGame(game);
  const pid_t hold = game.Start({"hold", "--", "sleep", "1"}, "hold");
  for (int i = 0; i < 200 && !fs::exists(game.path() / "KVDOOR.LCK"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const pid_t first = game.Start({"set", "--wait", "30", "market_land=2000"}, "first");
  const pid_t second = game.Start({"set", "--wait", "30", "land_creation=7"}, "second");
  const Result a = game.Finish(first, "first"), b = game.Finish(second, "second");
  EXPECT_EQ(game.Finish(hold, "hold").exitCode, 0);
  EXPECT_EQ(a.exitCode, 0) << a.err;
  EXPECT_EQ(b.exitCode, 0) << b.err;
  EXPECT_EQ(a.out + b.out, "");
  const std::vector<std::string> lines = LogLines(game);
  const auto logged = [&](const std::string& change) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.ends_with(change); });
  };
  EXPECT_EQ(logged("set: market_land: 1000 -> 2000"), 1);
  EXPECT_EQ(logged("set: land_creation: 5 -> 7"), 1);
  EXPECT_EQ(game.Run({"settings"}).out.find("market_land=2000\n") != std::string::npos, true);
}

}  // namespace
}  // namespace qn::cli_test

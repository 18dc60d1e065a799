// What another member of the game directory's group may put there, and what the
// subcommands then do: links of theirs are neither written through nor made, a FIFO
// gives the usual error at once, and runs at the same time take turns.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "qnutils_process.h"

namespace qn::cli_test {
namespace {

namespace ex = expected;
namespace fs = std::filesystem;

constexpr uid_t kOtherMember = 4253;

// A link in the game directory that another user made.
void Plant(const GameDir& game, const std::string& name, const fs::path& to) {
  fs::create_symlink(to, game.path() / name);
  ASSERT_EQ(::lchown((game.path() / name).c_str(), kOtherMember, kOtherMember), 0);
}

struct PlantedLink : testing::Test {
  GameDir victim;  // the files of the user who runs qnutils, elsewhere
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to make";
  }
};

TEST_F(PlantedLink, AResetDoesNotWriteThroughIt) {
  GameDir game;
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  const auto before = game.Files();
  victim.Write("bashrc", Bytes{'k', 'e', 'e', 'p'});
  fs::remove(game.path() / "EMPIRES.QN");
  Plant(game, "EMPIRES.QN", victim.path() / "bashrc");

  const Result r = game.Run({"reset", "--yes"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "qnutils reset: EMPIRES.QN: File access denied. (error 5)\n");
  EXPECT_EQ(victim.Read("bashrc"), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(fs::is_symlink(game.path() / "EMPIRES.QN"));
  for (const char* name : {"GAMESET.QN", "EVENTS.QN", "QN6REG.DAT"}) EXPECT_EQ(game.Read(name), before.at(name)) << name;
}

// The game directory usually belongs to the BBS's account, the one callers reach. A
// link of that account's is no better than another member's: root's timed reset does
// not write the empires into a file only root may read.
TEST_F(PlantedLink, TheGameDirectoryOwnersLinkIsNotFollowedEvenByRoot) {
  constexpr uid_t kBbs = 4254;
  GameDir game;
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  ASSERT_EQ(::chown(game.path().c_str(), kBbs, kBbs), 0);
  victim.Write("secret", Bytes{'r', 'o', 'o', 't'});
  ASSERT_EQ(::chmod((victim.path() / "secret").c_str(), 0600), 0);
  fs::remove(game.path() / "EMPIRES.QN");
  fs::create_symlink(victim.path() / "secret", game.path() / "EMPIRES.QN");
  ASSERT_EQ(::lchown((game.path() / "EMPIRES.QN").c_str(), kBbs, kBbs), 0);

  const Result r = game.Run({"reset", "--yes"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "qnutils reset: EMPIRES.QN: File access denied. (error 5)\n");
  EXPECT_EQ(victim.Read("secret"), (Bytes{'r', 'o', 'o', 't'}));
}

// Where the game directory's parent is writable by the group, any member can put a
// game directory of their own in its place, with links to the files of whoever runs
// qnutils next. Every subcommand refuses such a directory before it reads or writes
// anything, and `check` says which folder is at fault and what to do.
TEST(SwappableGameDirectory, EverySubcommandRefusesItAndCheckSaysWhy) {
  GameDir game;
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  const auto before = game.Files();
  const fs::path parent = game.path().parent_path();
  ASSERT_EQ(::chmod(parent.c_str(), 0775), 0);
  const std::string why = "the game directory " + game.path().string() + " is not safe to use: " + parent.string() +
                          " is writable by its group ";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"settings"}, {"set", "bank_interest=12"}, {"reset", "--yes"}, {"empires"}, {"bulletin"}}) {
    SCOPED_TRACE(args.front());
    const Result r = game.Run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("qnutils " + args.front() + ": " + why, 0), 0u) << r.err;
  }
  const Result check = game.Run({"check"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_EQ(check.out.rfind(game.path().string() + ": " + why, 0), 0u) << check.out;
  EXPECT_NE(check.out.find("chmod g-w,o-w"), std::string::npos) << check.out;
  ASSERT_EQ(::chmod(parent.c_str(), 0700), 0);
  EXPECT_EQ(game.Files(), before);
}

// A dangling link: `set` would have made the file where it points.
TEST_F(PlantedLink, SetMakesNoFileThroughADanglingOne) {
  GameDir game;
  Plant(game, "QN6REG.DAT", victim.path() / "authorized_keys");
  const Result r = game.Run({"set", "bank_interest=12"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "qnutils set: QN6REG.DAT: cannot be read (error 5)\n");
  EXPECT_FALSE(fs::exists(victim.path() / "authorized_keys"));
}

// `bulletin -o` over a link another user put at the output's name replaces the link,
// and writes nothing where it led.
TEST_F(PlantedLink, TheBulletinReplacesALinkAtItsOutput) {
  GameDir game;
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  victim.Write("bashrc", Bytes{'k', 'e', 'e', 'p'});
  Plant(game, "SCORES.TXT", victim.path() / "bashrc");
  const Result r = game.Run({"bulletin", "-o", (game.path() / "SCORES.TXT").string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(fs::is_symlink(game.path() / "SCORES.TXT"));
  EXPECT_FALSE(game.Read("SCORES.TXT").empty());
  EXPECT_EQ(victim.Read("bashrc"), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(game.Files().size(), 5u);  // the reset's four files and the bulletin, nothing left beside
}

// A FIFO in place of a game file: each subcommand that reads it says so at once.
TEST(PlantedFifo, TheReadingSubcommandsFailAtOnce) {
  const struct {
    std::vector<std::string> args;
    const char* fifo;
    std::string err;
  } cases[] = {
      {{"settings"}, "QN6REG.DAT", "qnutils settings: QN6REG.DAT: cannot be read (error 5)\n"},
      {{"empires"}, "EMPIRES.QN", "qnutils empires: EMPIRES.QN: cannot be read (error 5)\n"},
      {{"bulletin"}, "EMPIRES.QN", "qnutils bulletin: EMPIRES.QN: cannot be read (error 5)\n"},
      {{"set", "bank_interest=12"}, "QN6REG.DAT", "qnutils set: QN6REG.DAT: cannot be read (error 5)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    GameDir game;
    ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
    fs::remove(game.path() / c.fifo);
    ASSERT_EQ(::mkfifo((game.path() / c.fifo).c_str(), 0666), 0);
    const Result r = game.Run(c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

// Ten `set` runs at once, each of another setting: every one reports success, and every
// change is in the file afterwards. Five rounds.
TEST(ConcurrentSet, EveryRunLandsAndSaysSoTruthfully) {
  const std::vector<std::pair<std::string, std::string>> changes = {
      {"turns_per_day", "7"},      {"protection_turns", "9"},   {"market_land", "2000"},
      {"land_creation", "8"},      {"bank_interest", "12"},     {"attacks_per_day", "3"},
      {"coverts_per_day", "4"},    {"weak_force", "Pikemen"},   {"bank", "First Bank"},
      {"food_territory", "Orchards"}};
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    GameDir game;
    game.Write("QN6REG.DAT", ex::DefaultNamesFile());
    std::vector<pid_t> runs;
    for (const auto& [key, value] : changes) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        const Result r = game.Run({"set", key + "=" + value}, key);
        // A run that waited for the lock past a second says so, which is true as well (a
        // busy machine; an emulator, where ten runs at once take seconds); nothing else is.
        const std::string waited = "qnutils set: waiting for another program's lock on the game directory " +
                                   game.path().string() + " (10 s at most)\n";
        ::_exit(r.exitCode == 0 && (r.err.empty() || r.err == waited) ? 0 : 1);
      }
      runs.push_back(pid);
    }
    int succeeded = 0;
    for (const pid_t pid : runs) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      succeeded += WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    EXPECT_EQ(succeeded, static_cast<int>(changes.size()));
    const Result settings = game.Run({"settings"});
    std::map<std::string, std::string> now;
    std::istringstream lines(settings.out);
    for (std::string line; std::getline(lines, line);) {
      const auto eq = line.find('=');
      now[line.substr(0, eq)] = line.substr(eq + 1);
    }
    for (const auto& [key, value] : changes) EXPECT_EQ(now[key], value) << key;
    EXPECT_EQ(game.Files().size(), 1u);  // no temporary file left beside
  }
}

}  // namespace
}  // namespace qn::cli_test

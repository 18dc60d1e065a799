// The demo game: sound for QNUTILS, players that every listing shows, and never made
// over a game that is there.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdlib>
#include <set>

#include "data/game_state.h"
#include "demo_game.h"
#include "game_files.h"
#include "qnutils_process.h"

namespace qn::cli_test {
namespace {

namespace ex = expected;

void MakeDemo(const GameDir& game) {
  GameState state{DosFiles(game.path())};
  state.currentGameDay = Real48::FromDouble(2253.25);
  EXPECT_EQ(MakeDemoGame(state), 5);
}

TEST(DemoGame, IsSoundAndShowsItsPlayersEverywhere) {
  GameDir game;
  MakeDemo(game);

  const Result check = game.Run({"check"});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  EXPECT_EQ(check.out, "");

  const Result listed = game.Run({"empires", "--json"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  const auto empires = nlohmann::json::parse(listed.out);
  ASSERT_EQ(empires.size(), 6u);  // the computer empire and five players
  std::set<std::string> users;
  std::set<int> scores;
  for (const auto& e : empires) {
    users.insert(e["user_name"].get<std::string>());
    scores.insert(e["score"].get<int>());
  }
  EXPECT_TRUE(users.count("Maximiliana Theodora Quenlorin"));  // a name of all 30 characters
  EXPECT_TRUE(users.count("J\u00fcrgen Gro\u00df"));           // CP437 letters, read back in UTF-8
  EXPECT_EQ(empires[3]["empire_name"], "Ch\u00e2teau \u00c9lan");
  EXPECT_GE(scores.size(), 5u);  // varied, with two players sharing one score
  EXPECT_NE(empires[1]["military"], empires[2]["military"]);
  EXPECT_NE(empires[1]["territories"], empires[2]["territories"]);

  // The bulletin ranks them, the shared score a shared rank.
  const Result bulletin = game.Run({"bulletin"});
  ASSERT_EQ(bulletin.exitCode, 0) << bulletin.err;
  EXPECT_NE(bulletin.out.find("Kingdom of Vantor"), std::string::npos) << bulletin.out;
  EXPECT_NE(bulletin.out.find("Ch\x83teau \x90lan"), std::string::npos) << bulletin.out;

  // Aldric (player 1) has reports, and messages beside the welcome to everyone.
  const ex::Bytes reports = game.Read("REPORTS.QN");
  ASSERT_EQ(reports.size(), 2 * ex::kReportSize);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(ex::Get32(reports, i * ex::kReportSize), 1);
  const ex::Bytes messages = game.Read("MESSAGES.QN");
  ASSERT_EQ(messages.size(), 3 * ex::kMessageSize);
  for (std::size_t i = 1; i < 3; ++i) EXPECT_EQ(ex::Get32(messages, i * ex::kMessageSize + 5 + 4 * 1), 1);
}

// The maker as scripts/demo.sh runs it, on the folder it is given.
int RunMaker(const GameDir& game) {
  const std::string command = std::string(QNUTILS_DEMO_GAME_BIN) + " '" + game.path().string() + "' >/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DemoGame, KeepsTheNamesFileItFindsAndIsNeverMadeOverAGame) {
  GameDir named;
  ex::Bytes names = ex::DefaultNamesFile();
  ex::PutCounted(names, ex::names::kBank, "First Bank of Osk");
  named.Write("QN6REG.DAT", names);
  EXPECT_EQ(RunMaker(named), 0);
  EXPECT_EQ(named.Read("QN6REG.DAT"), names);
  EXPECT_EQ(named.Read("EMPIRES.QN").size(), 28350u);

  for (const char* file : {"GAMESET.QN", "EMPIRES.QN", "MESSAGES.QN", "REPORTS.QN", "EVENTS.QN", "EVENTS2.QN"}) {
    SCOPED_TRACE(file);
    GameDir game;
    game.Write(file, ex::Bytes(10, 7));
    const auto before = game.Files();
    EXPECT_EQ(RunMaker(game), 0);
    EXPECT_EQ(game.Files(), before);
  }
}

}  // namespace
}  // namespace qn::cli_test

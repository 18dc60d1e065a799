// qnutils empires and qnutils bulletin on crafted games.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "game_files.h"
#include "qnutils_process.h"

namespace qn::cli_test {
namespace {

using namespace expected;

struct Player {
  char slot;
  int32_t id;
  std::string user, empire;
  int32_t score;
};

// A new game's files with these players put into their slots, and every value of slot C
// made distinct, so a field read from the wrong offset shows.
struct CraftedGame : GameDir {
  Bytes names = DefaultNamesFile();
  Bytes empires = NewEmpiresFile(5, 2, 10);

  explicit CraftedGame(const std::vector<Player>& players) {
    for (const Player& p : players) {
      Put32(empires, Slot(p.slot) + 62, p.id);
      PutCounted(empires, Slot(p.slot), p.user);
      PutCounted(empires, Slot(p.slot) + 31, p.empire);
      Put32(empires, Slot(p.slot) + 305, p.score);
    }
    int32_t v = -1000;
    for (std::size_t off : {66, 70, 74, 78, 204, 208, 215, 219, 223, 227, 231, 235, 259, 265, 269, 273, 277, 293})
      Put32(empires, Slot('C') + off, v -= 7);
    for (std::size_t off : {263, 281, 297}) Put16(empires, Slot('C') + off, static_cast<int16_t>(v -= 3));
    PutCounted(names, names::kWeakForce, "Troopers");
    Write("QN6REG.DAT", names);
    Write("EMPIRES.QN", empires);
    Write("GAMESET.QN", NewGamesetFile(1000));
  }
};

const std::vector<Player> kPlayers = {
    {'B', 7, "Ann", "Alpha", 500},
    {'C', 9, "Bob", std::string("Caf\x82 ", 5) + std::string(25, 'c'), 500},  // 30 characters
    {'D', 12, "Dee", "Delta", -20},
    {'F', 3, "Fay", "Foxtrot", 40},
};

TEST(EmpiresCommand, JsonHoldsEveryFieldOfEveryEmpireInUse) {
  CraftedGame game(kPlayers);
  Put32(game.empires, Slot('E') + 305, 999);  // a score in an empty slot is not listed
  game.Write("EMPIRES.QN", game.empires);
  const auto before = game.Files();
  const Result r = game.Run({"empires", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(game.Files(), before);

  const nlohmann::json list = nlohmann::json::parse(r.out);
  ASSERT_EQ(list.size(), 5u);
  const std::string slots = "ABCDF";
  const std::pair<const char*, std::size_t> longs[] = {
      {"score", 305},   {"population", 265}, {"credits", 269},     {"bank_credits", 273},
      {"food", 277},    {"covert_agents", 259}, {"command_base", 204}, {"total_turns", 293}};
  const std::pair<const char*, std::size_t> shorts[] = {{"turns", 297}, {"tax_rate", 263}, {"attacks_left", 281}};
  const std::pair<const char*, std::size_t> military[] = {{"weak_forces", 66},     {"offensive_forces", 74},
                                                          {"defensive_forces", 70}, {"strong_forces", 208},
                                                          {"transports", 78}};
  const std::pair<const char*, std::size_t> territories[] = {
      {"money_territory_1", 215},    {"money_territory_2", 223}, {"money_territory_3", 219},
      {"industrial_territory", 235}, {"urban_territory", 227},   {"food_territory", 231}};
  for (std::size_t i = 0; i < list.size(); ++i) {
    const nlohmann::json& e = list[i];
    const std::size_t base = Slot(slots[i]);
    SCOPED_TRACE(slots[i]);
    EXPECT_EQ(e["slot"], std::string(1, slots[i]));
    EXPECT_EQ(e["player_id"], Get32(game.empires, base + 62));
    for (const auto& [key, off] : longs) EXPECT_EQ(e[key], Get32(game.empires, base + off)) << key;
    for (const auto& [key, off] : shorts) EXPECT_EQ(e[key], Get16(game.empires, base + off)) << key;
    for (const auto& [key, off] : military) EXPECT_EQ(e["military"][key], Get32(game.empires, base + off)) << key;
    for (const auto& [key, off] : territories)
      EXPECT_EQ(e["territories"][key], Get32(game.empires, base + off)) << key;
    EXPECT_EQ(e.size(), 2u + 2u + std::size(longs) + std::size(shorts) + 2u);  // nothing else
  }
  EXPECT_EQ(list[0]["user_name"], "$COMPUTER$");
  EXPECT_EQ(list[2]["empire_name"], "Café " + std::string(25, 'c'));  // CP437 0x82 as UTF-8
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Without --wide the table fits 80 columns: two names of the full 30 characters give up
// what does not fit, the wider first, and show where they were cut.
TEST(EmpiresCommand, TheTableFitsEightyColumnsWithTheValuesLookedForFirst) {
  std::vector<Player> players = kPlayers;
  players[1].user = "Maximiliana Theodora Quenlorin";  // slot C, beside its empire name of 30
  CraftedGame game(players);
  const Result r = game.Run({"empires"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string cPopulation = std::to_string(Get32(game.empires, Slot('C') + 265));
  const std::string cTurns = std::to_string(Get16(game.empires, Slot('C') + 297));
  const std::vector<std::string> expected = {
      "Slot  UserName                 Name                     Score  Turns  Population",
      "A     $COMPUTER$               The First Colony             0      5         400",
      "B     Ann                      Alpha                      500      5         200",
      "C     Maximiliana Theodora Q~  Caf\u00e9 ccccccccccccccccc~    500  " + std::string(5 - cTurns.size(), ' ') +
          cTurns + "  " + std::string(10 - cPopulation.size(), ' ') + cPopulation,
      "D     Dee                      Delta                      -20      5         200",
      "F     Fay                      Foxtrot                     40      5         200",
  };
  EXPECT_EQ(Lines(r.out), expected);
}

TEST(EmpiresCommand, WideHasEveryValueAndForceAndTerritory) {
  CraftedGame game(kPlayers);
  const Result r = game.Run({"empires", "--wide"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 6u);
  // The headings are the command line's own, whatever the empire display's labels say;
  // the covert agents, forces and territories go by the game's own names.
  EXPECT_EQ(lines[0],
            "Slot  UserName    Name                            Score  Turns  Population  Tax Rate  Credits  "
            "Bank Credits   Food  Attacks Left  Intelligence Agents  CommandBase  Total Turns  Troopers  Warbirds  "
            "Satellites  KV Elite Forces  Transports  Markets  Mines  Tourist Sites  Industries  Cities  Farms");
  EXPECT_EQ(lines[2].rfind("B     Ann         Alpha ", 0), 0u) << lines[2];
  // Right-aligned numbers end where their heading ends.
  const auto scoreEnd = lines[0].find("Score") + 5;
  EXPECT_EQ(lines[4].substr(scoreEnd - 3, 3), "-20") << lines[4];

  const Result both = game.Run({"empires", "--wide", "--json"});
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_EQ(both.out, "");
}

// A bulletin entry: rank, empire name, score, population and territories, then the ruler.
std::vector<std::string> Entry(int rank, const std::string& empire, int32_t score, int32_t population,
                               int64_t territories, const std::string& ruler) {
  char line[128];
  std::snprintf(line, sizeof line, "%4d  %-30s  %11d  %11d  %11lld", rank, empire.c_str(), score, population,
                static_cast<long long>(territories));
  return {line, "      " + ruler};
}

TEST(BulletinCommand, RanksThePlayersByScoreWithTiesAndNegativeScores) {
  CraftedGame game(kPlayers);
  PutCounted(game.empires, Slot('F') + 31, "Fox\x1b[5mtrot");  // a name that would start an escape sequence
  Put32(game.empires, Slot('A') + 305, 1000);  // the computer empire, highest of all, is no player
  game.Write("EMPIRES.QN", game.empires);
  const Result r = game.Run({"bulletin"});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  int64_t cTerritories = 0;
  for (std::size_t off : {215, 219, 223, 227, 231, 235}) cTerritories += Get32(game.empires, Slot('C') + off);
  std::vector<std::string> expected = {
      std::string(24, ' ') + "Quenlor 6 Empire Standings",
      std::string(75, '\xCD'),
      "Rank  Empire                                Score   Population  Territories",
      "      Ruler",
      std::string(75, '\xC4'),
  };
  // Equal scores share a rank and keep their slot order; the next rank counts them both.
  for (const auto& entry : {Entry(1, "Alpha", 500, 200, 4, "Ann"),
                            Entry(1, "Caf\x82 " + std::string(25, 'c'), 500, Get32(game.empires, Slot('C') + 265),
                                  cTerritories, "Bob"),
                            Entry(3, "Fox [5mtrot", 40, 200, 4, "Fay"),  // the escape byte shows as a space
                            Entry(4, "Delta", -20, 200, 4, "Dee")})
    expected.insert(expected.end(), entry.begin(), entry.end());
  std::string text;
  for (const std::string& line : expected) text += line + "\r\n";
  EXPECT_EQ(r.out, text);
}

TEST(BulletinCommand, AnsiColoursTheSameTextAndAFileIsReplacedWhole) {
  CraftedGame game(kPlayers);
  const Result plain = game.Run({"bulletin"});
  const Result ansi = game.Run({"bulletin", "--ansi"});
  ASSERT_EQ(ansi.exitCode, 0) << ansi.err;
  // Every colour on black, the spaces that start a line too: on a light terminal the
  // bulletin looks as on a BBS.
  EXPECT_NE(ansi.out.find("\r\n\x1b[1;36;40m   1  \x1b[1;32;40mAlpha"), std::string::npos) << ansi.out;
  EXPECT_NE(ansi.out.find("\r\n\x1b[40m      \x1b[32;40mAnn\x1b[0m\r\n"), std::string::npos) << ansi.out;
  const std::regex sgr("\x1b\\[([0-9;]*)m");
  for (auto it = std::sregex_iterator(ansi.out.begin(), ansi.out.end(), sgr); it != std::sregex_iterator(); ++it) {
    const std::string params = (*it)[1];
    EXPECT_TRUE(params == "0" || params == "40" || params.ends_with(";40")) << params;
  }
  EXPECT_EQ(std::regex_replace(ansi.out, std::regex("\x1b\\[[0-9;]*m"), ""), plain.out);

  const auto file = game.path().parent_path() / "BULLETIN.ANS";
  {
    std::ofstream old(file);
    old << "an older, longer bulletin than the new one will be" << std::string(5000, 'x');
  }
  const Result toFile = game.Run({"bulletin", "--ansi", "-o", file.string()});
  ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), ansi.out);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(game.path().parent_path()),
                          std::filesystem::directory_iterator()),
            4);  // the game, the captured output and the bulletin: nothing left beside it

  const Result nowhere = game.Run({"bulletin", "-o", (game.path() / "no" / "such" / "dir").string()});
  EXPECT_EQ(nowhere.exitCode, 1);
  EXPECT_NE(nowhere.err.find("cannot be written"), std::string::npos);
}

// The page's own content is checked by the unit tests of the page; here the command:
// the same ranking, the run's clock in the footer, -o, and --ansi refused beside --html.
TEST(BulletinCommand, HtmlPageToOutputOrFile) {
  CraftedGame game(kPlayers);
  const Result r = game.Run({"bulletin", "--html"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("<!DOCTYPE html>\n", 0), 0u);
  std::vector<std::string> ranked;
  const std::regex cell("<td class=\"(rank|empire) [a-z]+\" data-label=\"[A-Za-z]+\">([^<]*)</td>");
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), cell); it != std::sregex_iterator(); ++it)
    ranked.push_back((*it)[2]);
  const std::vector<std::string> expected = {"1", "Alpha", "1", "Caf\u00E9 " + std::string(25, 'c'), "3", "Foxtrot",
                                             "4", "Delta"};
  EXPECT_EQ(ranked, expected);
  EXPECT_NE(r.out.find("<time datetime=\"1996-03-01T06:00:00Z\">1 March 1996, 06:00 UTC</time>"), std::string::npos);

  const auto file = game.path().parent_path() / "standings.html";
  {
    std::ofstream old(file);
    old << "an older page" << std::string(20000, 'x');
  }
  const Result toFile = game.Run({"bulletin", "--html", "-o", file.string()});
  ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), r.out);
  // A web server reads the page as another user: it gets the modes of any new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(std::filesystem::status(file).permissions(), static_cast<std::filesystem::perms>(0644 & ~mask));

  const Result both = game.Run({"bulletin", "--ansi", "--html"});
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_EQ(both.out, "");
  EXPECT_EQ(both.err, "qnutils bulletin: --ansi and --html do not go together (see qnutils bulletin --help)\n");
}

TEST(ListingCommands, WithoutAGameTheySayWhy) {
  GameDir empty;
  for (const char* sub : {"empires", "bulletin"}) {
    const Result r = empty.Run({sub});
    EXPECT_EQ(r.exitCode, 1) << sub;
    EXPECT_EQ(r.err, std::string("qnutils ") + sub + ": EMPIRES.QN: no such file (a reset makes it)\n");
  }
  EXPECT_TRUE(empty.Files().empty());
}

}  // namespace
}  // namespace qn::cli_test

// qnutils reset, settings, set and check as a script runs them.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "game_files.h"
#include "qnutils_process.h"

namespace qn::cli_test {
namespace {

namespace ex = expected;

// The same edits as the interactive reset test makes, the same files.
TEST(ResetCommand, WritesTheFilesOfTheInteractiveReset) {
  GameDir game;
  // Files from a game already played are placed first, so the whole-directory comparison below
  // shows what reset does with files it finds.
  game.Write("MESSAGES.QN", Bytes(1731, 1));
  game.Write("EVENTS2.QN", Bytes(10, 2));
  // Each setting goes in its own --set; the expected settings below take coverts_per_day's "$B" as
  // 11.
  const Result r = game.Run({"reset", "--yes", "--set", "turns_per_day=20", "--set", "attacks_per_day=3", "--set",
                             "coverts_per_day=$B", "--set", "market_land=2000", "--set", "land_creation=7", "--set",
                             "bank=First Bank"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");  // quiet on success, for timed events
  const ex::NewGameSettings edited{20, 3, 11, 2000, 7};
  // The bank name has no field in NewGameSettings, so it is written into the expected names file
  // by hand.
  Bytes names = ex::NamesFileWith(edited);
  ex::PutCounted(names, ex::names::kBank, "First Bank");
  // Comparing every file in the directory requires reset to write exactly the new game's files,
  // with no leftover and no extra.
  EXPECT_EQ(game.Files(), ex::NewGameFiles(edited, names));
}

TEST(ResetCommand, RefusesWithoutYesOrWithABadValueAndWritesNothing) {
  // Each list is refused for one reason: no --yes, turns above 100, zero attacks, an empty name,
  // an unknown key, a --set with no value, or a stray word.
  const std::vector<std::vector<std::string>> refused = {
      {"reset"},
      {"reset", "--yes", "--set", "turns_per_day=101"},
      {"reset", "--yes", "--set", "attacks_per_day=0"},
      {"reset", "--yes", "--set", "weak_force="},
      {"reset", "--yes", "--set", "nonsense=1"},
      {"reset", "--yes", "--set"},
      {"reset", "--yes", "now"},
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(args.back());
    // A fresh directory per case, so what one refused run might leave behind cannot hide
    // another's.
    GameDir game;
    // An existing EMPIRES.QN of marked bytes must come through each refusal byte for byte.
    game.Write("EMPIRES.QN", Bytes(28350, 7));
    const Result r = game.Run(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    // A refusal is exactly one line on stderr.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(game.Files(), (std::map<std::string, Bytes>{{"EMPIRES.QN", Bytes(28350, 7)}}));
  }
}

TEST(ResetCommand, AFailureNamesTheFileAndLeavesTheOldGame) {
  GameDir game;
  game.Write("EMPIRES.QN", Bytes(28350, 7));
  // With only owner_read, reset cannot write EMPIRES.QN, and the run fails on that file.
  std::filesystem::permissions(game.path() / "EMPIRES.QN", std::filesystem::perms::owner_read);
  game.Write("MESSAGES.QN", Bytes(1731, 1));
  const auto before = game.Files();
  const Result r = game.Run({"reset", "--yes"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "qnutils reset: EMPIRES.QN: File access denied. (error 5)\n");
  auto after = game.Files();
  // The names file is created before the failing write, so it is the one difference allowed.
  after.erase("QN6REG.DAT");  // made on the way, as every first run does
  EXPECT_EQ(after, before);
}

TEST(SettingsCommand, PrintsEverySettingAndNameAsUtf8) {
  GameDir game;
  Bytes names = ex::DefaultNamesFile();
  // protection_turns has a range starting at 1, yet -3 is printed, not clamped or refused.
  ex::Put16(names, ex::names::kProtectionTurns, -3);  // shown as it stands
  // The code page 437 bytes 0x82 and 0x80 must come out as é and Ç in the UTF-8 output.
  ex::PutCounted(names, ex::names::kFoodMarket, "Caf\x82 \x80");
  ex::PutCounted(names, ex::names::kTransport, "Ships");
  game.Write("QN6REG.DAT", names);
  const Result r = game.Run({"settings"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "turns_per_day=5\nprotection_turns=-3\nmarket_land=1000\nland_creation=5\nbank_interest=10\n"
            "attacks_per_day=2\ncoverts_per_day=10\nfood_market=Café Ç\nbank=The Inter-Planetary Bank\n"
            "weak_force=Soldiers\noffensive_force=Warbirds\ndefensive_force=Satellites\nstrong_force=KV Elite Forces\n"
            "covert_agent=Intelligence Agents\nnuclear_weapon=Nuclear Weapon\nchemical_weapon=Chemical Weapon\n"
            "biological_weapon=Biological Weapon\nmoney_territory_1=Markets\nmoney_territory_2=Mines\n"
            "money_territory_3=Tourist Sites\nindustrial_territory=Industries\nurban_territory=Cities\n"
            "food_territory=Farms\ntransport=Ships\n");
  // settings only reads: the names file is unchanged and nothing is added.
  EXPECT_EQ(game.Files(), (std::map<std::string, Bytes>{{"QN6REG.DAT", names}}));

  GameDir empty;
  // Without QN6REG.DAT, settings fails with exit code 1, names the file, and creates nothing.
  const Result missing = empty.Run({"settings"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("QN6REG.DAT"), std::string::npos);
  EXPECT_TRUE(empty.Files().empty());
}

TEST(SetCommand, ChangesUnderTheEditorsChecksOrNotAtAll) {
  GameDir game;
  Bytes names = ex::DefaultNamesFile();
  ex::Fill(names, 0, 1283, 0x42);  // the reserved block travels along
  game.Write("QN6REG.DAT", names);

  // Each bad argument follows the valid turns_per_day=7, and the file stays unchanged, so set
  // changes all or nothing. The cases are a value out of range, a non-number, the unchangeable
  // transport, characters with no code page 437 form, and tab and DEL.
  for (const char* bad : {"turns_per_day=101", "market_land=10001", "coverts_per_day=abc", "transport=Ships",
                          "weak_force=\xF0\x9F\x99\x82", "bank=a\tb", "bank=a\x7F" "b", "bank=\u263A"}) {
    const Result r = game.Run({"set", "turns_per_day=7", bad});
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_EQ(game.Read("QN6REG.DAT"), names) << bad;
  }

  // weak_force holds 30 characters, so these 40 are cut to 30 rather than refused.
  const std::string forty(40, 'w');
  // A DEL character is a control character; ⌂ is CP437's printable 0x7F.
  const Result r = game.Run({"set", "market_land=10000", "weak_force=" + forty, "money_territory_2=Gruben \u00dc",
                             "bank=Fab \u2302 Works"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // ⌂ is stored as byte 0x7F and Ü as 0x9A.
  ex::PutCounted(names, ex::names::kBank, "Fab \x7F Works");
  ex::Put32(names, ex::names::kMarketLand, 10000);
  ex::PutCounted(names, ex::names::kWeakForce, std::string(30, 'w'));
  ex::PutCounted(names, ex::names::kTerritoryB, "Gruben \x9A");
  EXPECT_EQ(game.Read("QN6REG.DAT"), names);

  GameDir fresh;  // without a names file, the defaults are changed and saved
  // bank_interest is a 16-bit field, hence Put16 below.
  EXPECT_EQ(fresh.Run({"set", "bank_interest=12"}).exitCode, 0);
  Bytes expected = ex::DefaultNamesFile();
  ex::Put16(expected, ex::names::kBankInterest, 12);
  EXPECT_EQ(fresh.Files(), (std::map<std::string, Bytes>{{"QN6REG.DAT", expected}}));
}

TEST(SetCommand, AMistakeIsNamedWithTheKeyMostLikelyMeant) {
  struct Case {
    std::string argument;
    std::string message;  // after "qnutils set: ", before " (see qnutils set --help)"
  };
  // The suggestions cover a missing letter, other case and dashes, an extra s, swapped letters and
  // a suffix beyond the last; "speed" is too far from any key for a suggestion. The UTF-8 byte
  // positions count from 1.
  const Case cases[] = {
      {"turn_per_day=3", "no setting or name \"turn_per_day\"; did you mean turns_per_day?"},
      {"Bank-Interest=3", "no setting or name \"Bank-Interest\"; did you mean bank_interest?"},
      {"weak_forces=Pikemen", "no setting or name \"weak_forces\"; did you mean weak_force?"},
      {"bnak=Vault", "no setting or name \"bnak\"; did you mean bank?"},
      {"money_territory_4=Docks", "no setting or name \"money_territory_4\"; did you mean money_territory_1?"},
      {"speed=3", "no setting or name \"speed\""},
      {"transport=Ships", "the transport name is shown, not changed (the names editor does not offer it)"},
      // A value in another character set (Latin-1 here) is not UTF-8, and says so.
      {"bank=Caf\xE9", "bank: byte 4 (0xE9) is not UTF-8; give names in UTF-8"},
      {"bank=a\xE2\x82", "bank: byte 2 (0xE2) is not UTF-8; give names in UTF-8"},
      {"bank=\xC1\x81", "bank: byte 1 (0xC1) is not UTF-8; give names in UTF-8"},       // 'A', overlong
      {"bank=\xED\xA0\x80", "bank: byte 1 (0xED) is not UTF-8; give names in UTF-8"},  // a surrogate
      {"bank=\x80", "bank: byte 1 (0x80) is not UTF-8; give names in UTF-8"},
      {"bank=Sm\u263Aile", "bank: \"\u263A\" (U+263A) has no form in code page 437"},
      {"bank=a\tb", "bank: a control character (0x09) cannot be part of a name"},
      {"bank=", "bank: a name cannot be empty"},
  };
  GameDir game;
  for (const Case& c : cases) {
    const Result r = game.Run({"set", c.argument});
    EXPECT_EQ(r.exitCode, 2) << c.argument;
    EXPECT_EQ(r.err, "qnutils set: " + c.message + " (see qnutils set --help)\n");
  }
  // No failing set creates a names file.
  EXPECT_TRUE(game.Files().empty());
}

// Where every error points: the help of set and of reset --set lists every key that
// settings prints and set takes, with its range or capacity.
TEST(SetCommand, HelpListsEveryKeyWithItsRangeOrCapacity) {
  GameDir game;
  // set creates a names file, so settings has every key to print.
  ASSERT_EQ(game.Run({"set", "bank_interest=10"}).exitCode, 0);  // a names file for settings to print
  const Result printed = game.Run({"settings"});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  const std::map<std::string, std::string> described = {
      {"turns_per_day", "1 to 100"},        {"protection_turns", "1 to 10000"}, {"market_land", "1 to 10000"},
      {"land_creation", "1 to 100"},        {"bank_interest", "1 to 100"},      {"attacks_per_day", "1 to 10"},
      {"coverts_per_day", "1 to 1000"},     {"food_market", "up to 255 characters"},
      {"bank", "up to 255 characters"},
  };
  for (const char* sub : {"set", "reset"}) {
    const Result help = game.Run({sub, "--help"});
    ASSERT_EQ(help.exitCode, 0) << sub;
    std::istringstream lines(printed.out);
    for (std::string line; std::getline(lines, line);) {
      const std::string key = line.substr(0, line.find('='));
      // transport is printed by settings but refused by set, so the help does not list it.
      if (key == "transport") continue;
      const auto it = described.find(key);
      // Any key without a numeric range or a 255-character capacity is a name of at most 30
      // characters.
      const std::string what = it != described.end() ? it->second : "up to 30 characters";
      // An entry is two spaces of indent, the key padded to 22 columns, then its range or
      // capacity. For example, "bank" gets 18 spaces before "up to 255 characters".
      const std::string entry = "\n  " + key + std::string(22 - key.size(), ' ') + what + "\n";
      EXPECT_NE(help.out.find(entry), std::string::npos) << sub << ": " << key << "\n" << help.out;
    }
  }
}

TEST(CheckCommand, ACleanGameHasNothingToReport) {
  GameDir game;
  // reset creates a complete new game to check.
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  // Two message records of 1731 zero bytes and one report of 1220 must pass check.
  game.Write("MESSAGES.QN", Bytes(1731 * 2, 0));
  game.Write("REPORTS.QN", Bytes(1220, 0));
  const auto before = game.Files();
  const Result r = game.Run({"check"});
  // check reports on stdout, so a failure prints r.out.
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(game.Files(), before);
}

TEST(CheckCommand, EachDamageIsNamed) {
  struct Case {
    const char* what;
    std::string file;
    std::function<void(Bytes&)> damage;
    std::string line;
  };
  // Offsets come from the record sizes. Empires are 1134-byte records, with slot C at index 2 and
  // Y at 24; 25 slots give the 28350-byte file. Message lines are 81 bytes (length plus 80) from
  // offset 105. Report lines are 121 bytes after the first 4.
  const Case cases[] = {
      {"short names file", "QN6REG.DAT", [](Bytes& b) { b.resize(100); },
       "QN6REG.DAT: shorter than one record (100 of 4319 bytes)"},
      {"setting out of range", "QN6REG.DAT", [](Bytes& b) { ex::Put16(b, ex::names::kAttacksPerDay, 11); },
       "QN6REG.DAT: attacks_per_day is 11, outside 1..10"},
      {"oversized name", "QN6REG.DAT", [](Bytes& b) { b[ex::names::kTransport] = 31; },
       "QN6REG.DAT: transport: length 31 is above its capacity 30"},
      {"short settings file", "GAMESET.QN", [](Bytes& b) { b.resize(689); },
       "GAMESET.QN: shorter than one record (689 of 690 bytes)"},
      {"empire file too long", "EMPIRES.QN", [](Bytes& b) { b.resize(28350 + 5); },
       "EMPIRES.QN: a partial last record (5 of 28350 bytes)"},
      {"player id", "EMPIRES.QN", [](Bytes& b) { ex::Put32(b, 2 * 1134 + 62, -7); },
       "EMPIRES.QN: slot C: player id -7 is below -1"},
      {"user name", "EMPIRES.QN", [](Bytes& b) { b[24 * 1134] = 200; },
       "EMPIRES.QN: slot Y: user name: length 200 is above its capacity 30"},
      {"partial event", "EVENTS.QN", [](Bytes& b) { b.resize(285 + 100); },
       "EVENTS.QN: a partial last record (100 of 285 bytes)"},
      {"message line", "MESSAGES.QN", [](Bytes& b) { b.assign(1731 * 2, 0), b[1731 + 105 + 81] = 81; },
       "MESSAGES.QN: message 2, line 2: length 81 is above its capacity 80"},
      {"report line", "REPORTS.QN", [](Bytes& b) { b.assign(1220, 0), b[4 + 9 * 121] = 121; },
       "REPORTS.QN: report 1, line 10: length 121 is above its capacity 120"},
      {"missing empire file", "EMPIRES.QN", nullptr, "EMPIRES.QN: missing (a reset makes it)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir game;
    ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
    // A case without a damage function removes its file instead.
    if (c.damage) {
      // The reset's bytes are copied, damaged, and written back, so only that one fault is
      // present.
      Bytes b = game.Files()[c.file];
      c.damage(b);
      game.Write(c.file, b);
    } else {
      std::filesystem::remove(game.path() / c.file);
    }
    const auto before = game.Files();
    const Result r = game.Run({"check"});
    // Each damage gives exit 1 and exactly one line naming the file and the fault.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, c.line + "\n");
    // check only reads: the damaged files stay as they were.
    EXPECT_EQ(game.Files(), before);
  }
}

TEST(CommandLine, HelpUsageAndUnknownSubcommands) {
  GameDir game;
  const Result help = game.Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("reset --yes"), std::string::npos);
  for (const char* sub : {"reset", "settings", "set", "check"}) {
    const Result r = game.Run({sub, "--help"});
    EXPECT_EQ(r.exitCode, 0) << sub;
    // Each subcommand's help shows its usage with the optional -C directory.
    EXPECT_NE(r.out.find(std::string("qnutils [-C DIR] ") + sub), std::string::npos) << r.out;
  }
  EXPECT_NE(help.out.find("qnutils --version"), std::string::npos) << help.out;
  // The version is the build's project version, nothing typed in twice.
  const Result version = game.Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // QN_PROJECT_VERSION comes from the build, so the test follows any version change.
  EXPECT_EQ(version.out, std::string("qnutils ") + QN_PROJECT_VERSION + "\n");
  EXPECT_EQ(version.err, "");
  // An unknown subcommand, an extra argument and an unknown option are all usage errors, with exit
  // code 2.
  EXPECT_EQ(game.Run({"frobnicate"}).exitCode, 2);
  EXPECT_EQ(game.Run({"settings", "extra"}).exitCode, 2);
  EXPECT_EQ(game.Run({"--frobnicate"}).exitCode, 2);
  // None of these runs creates a file.
  EXPECT_TRUE(game.Files().empty());
}

// A -C that names no directory says so before anything is looked for in it, for the
// interactive utility as for every subcommand, with the exit code of a failure.
TEST(CommandLine, AGameDirectoryThatIsNotThereIsNamed) {
  GameDir game;
  // This file serves as a -C argument that exists but is not a directory.
  game.Write("GAMESET.QN", Bytes(690, 0));
  const std::string missing = (game.path() / "no" / "such" / "dir").string();
  const std::string file = (game.path() / "GAMESET.QN").string();
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-C", missing}, "qnutils: " + missing + ": the game directory does not exist\n"},
      {{"-C", missing, "settings"}, "qnutils settings: " + missing + ": the game directory does not exist\n"},
      {{"-C", missing, "reset", "--yes"}, "qnutils reset: " + missing + ": the game directory does not exist\n"},
      {{"-C", missing, "bulletin"}, "qnutils bulletin: " + missing + ": the game directory does not exist\n"},
      {{"-C", file}, "qnutils: " + file + ": not a directory\n"},
      {{"-C", file, "check"}, "qnutils check: " + file + ": not a directory\n"},
  };
  // Each message is prefixed "qnutils" plus the subcommand, or "qnutils:" alone without one; the
  // exit code is 1 and stdout is empty.
  for (const auto& [args, message] : cases) {
    const Result r = game.Run(args);
    EXPECT_EQ(r.exitCode, 1) << args.back();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, message);
  }
  // An empty -C is a usage error (exit 2), not a missing directory.
  const Result empty = game.Run({"-C", "", "check"});
  EXPECT_EQ(empty.exitCode, 2);
  EXPECT_EQ(empty.err, "qnutils: -C needs a directory\n");
  // Help needs no game.
  EXPECT_EQ(game.Run({"-C", missing, "set", "--help"}).exitCode, 0);
  // Nothing in the directory changed, whatever -C pointed at.
  EXPECT_EQ(game.Files(), (std::map<std::string, Bytes>{{"GAMESET.QN", Bytes(690, 0)}}));
}

}  // namespace
}  // namespace qn::cli_test

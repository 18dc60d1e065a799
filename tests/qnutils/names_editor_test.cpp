// The names editor from the main menu: the display, the scrolling menu, the prompts and
// the string window, and when QN6REG.DAT is written.
#include <gtest/gtest.h>

#include "game_files.h"
#include "program_test_support.h"
#include "config/names_editor.h"
#include "screen_pictures.h"

namespace qn {
namespace {

using namespace testing_support;
namespace ex = expected;

constexpr int kQuitAndSave = 17, kAbortNames = 18;

TEST(NamesEditor, ShowsSixteenNamesAndItsMenu) {
  ProgramRun run;
  Bytes names = ex::DefaultNamesFile();
  ex::PutCounted(names, ex::names::kTransport, "Hidden Transports");
  WriteBytes(run.dir / "QN6REG.DAT", names);
  Pick(run.term, kNamesEditor);
  run.RunUntilWaiting();

  EXPECT_PICTURE(PageShows(run.screen(), kNamesEditorPicture));  // sixteen names: no transport name
  for (int i = 0; i < 7; ++i)  // the bar on item 1
    EXPECT_EQ(AttrAt(run.screen(), kNamesMenu.left, kNamesMenu.top + i), i == 0 ? 0x70 : 0x1F) << i;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(AttrAt(run.screen(), kNamesWindow.left, kNamesWindow.top + i), 0x47) << i;
}

// The menu has 18 items in 7 rows.
TEST(NamesEditor, TheMenuScrollsToItsLastItemAndBack) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    int top;  // the item in the first row
    int bar;  // the item under the bar
  };
  const std::vector<Key> downs(7, keys::Down);
  const Case cases[] = {
      {"End", {keys::End}, 12, 18},
      {"End, Home", {keys::End, keys::Home}, 1, 1},
      {"PgDn", {keys::PgDn}, 1, 7},
      {"Down past row 7", downs, 2, 8},
      {"End, PgUp", {keys::End, keys::PgUp}, 12, 12},
  };
  const char* items[] = {"Food Market Name",        "Bank Name",               "Weak Force Name",
                         "Offensive Force Name",    "Defensive Force Name",    "Strong Force Name",
                         "Covert Agents Name",      "Nuclear Weapon Name",     "Chemical Weapon Name",
                         "Biological Weapon Name",  "Money Territory #1 Name", "Money Territory #2 Name",
                         "Money Territory #3 Name", "Industrial Territory Name", "Urban Territory Name",
                         "Food Territory Name",     "Quit & Save",             "ABORT!"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun run;
    Pick(run.term, kNamesEditor);
    for (const Key& k : c.keys) run.term.Press(k);
    run.RunUntilWaiting();
    for (int row = 0; row < 7; ++row) {
      const std::string item = items[c.top - 1 + row];
      EXPECT_EQ(run.Row(kNamesMenu.top + row, kNamesMenu.left, kNamesMenu.left + static_cast<int>(item.size()) - 1), item);
      EXPECT_EQ(AttrAt(run.screen(), kNamesMenu.left, kNamesMenu.top + row), c.top + row == c.bar ? 0x70 : 0x1F) << item;
    }
  }
}

TEST(NamesEditor, PromptAndStringWindow) {
  for (const auto& [item, prompt] : {std::pair{1, "Set New Name of Food Market [Default = The Inter-Planetary Food Market]"},
                                     std::pair{16, "Set New Food Territory Name [Default = Farms]: "}}) {
    SCOPED_TRACE(prompt);
    ProgramRun run;
    Pick(run.term, kNamesEditor);
    Pick(run.term, item);
    run.term.Type("Abc");
    run.RunUntilWaiting();
    const std::string text = prompt;
    if (item == 1) EXPECT_PICTURE(PageShows(run.screen(), kNamesPromptPicture));
    // The prompt window: the prompt wraps at its edge.
    const auto& w = kNamesPrompt;
    EXPECT_EQ((run.Row(w.top, w.left, w.right) + run.Row(w.top + 1, w.left, w.right)).substr(0, text.size() + 1), text + " ");
    // The string window, with the typed text echoed at its start.
    EXPECT_EQ(run.Row(kNamesInput.top, kNamesInput.left, kNamesInput.left + 3), "Abc ");
    EXPECT_EQ(AttrAt(run.screen(), kNamesInput.left, kNamesInput.top), 0x17);
    EXPECT_EQ(run.term.lastFrame().cursorCol, kNamesInput.left + 3);
  }
}

TEST(NamesEditor, TypedNamesAreStoredUpToTheirCapacity) {
  struct Case {
    const char* what;
    int item;
    std::string typed;
    std::size_t offset;
    std::string stored;
  };
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  const std::string twoHundred(200, 'm');
  const Case cases[] = {
      {"weak force name cut to 30", 3, forty, ex::names::kWeakForce, forty.substr(0, 30)},
      {"food market typed up to the line's 126", 1, twoHundred, ex::names::kFoodMarket, std::string(126, 'm')},
      {"an empty line keeps the bank name", 2, "", ex::names::kBank, "The Inter-Planetary Bank"},
      {"a short name leaves the old tail", 11, "Pit", ex::names::kTerritoryA, "Pit"},
      {"cp437 characters pass as they are", 16, "\x80\xFE", ex::names::kTerritoryF, "\x80\xFE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun run;
    Pick(run.term, kNamesEditor);
    Pick(run.term, c.item), Line(run.term, c.typed);
    Pick(run.term, kQuitAndSave);
    Pick(run.term, kQuit);
    ASSERT_EQ(run.Run(), 0);
    Bytes expected = ex::DefaultNamesFile();
    ex::PutCounted(expected, c.offset, c.stored);
    EXPECT_EQ(run.File("QN6REG.DAT"), expected);
  }
}

// Escape, and every item, come back to the display and the menu (a fresh list, bar on
// item 1); only the two ways out leave.
TEST(NamesEditor, EscapeShowsTheMenuAgain) {
  ProgramRun run;
  Pick(run.term, kNamesEditor);
  run.term.Press({keys::Down, keys::Down, keys::Escape, keys::Escape});
  Pick(run.term, 5), Line(run.term, "Walls");
  run.term.Press(keys::Down);
  run.RunUntilWaiting();
  EXPECT_NE(run.Row(kNamesWindow.top + 4, kNamesWindow.left, kNamesMenu.left - 2).find(": Walls    "), std::string::npos);
  EXPECT_EQ(AttrAt(run.screen(), kNamesMenu.left, kNamesMenu.top + 1), 0x70);  // item 2: one Down from a fresh list
}

// "Quit & Save" writes the whole names record once, changed or not; "ABORT!" writes
// nothing but keeps the change in memory.
TEST(NamesEditor, QuitAndSaveWritesOnceAbortWritesNothing) {
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "Quit & Save" : "ABORT!");
    ProgramRun run;
    Bytes names = ex::DefaultNamesFile();
    ex::Fill(names, 0, 1283, 0x11);  // the reserved block travels with every save
    WriteBytes(run.dir / "QN6REG.DAT", names);
    int writes = 0;
    run.app.game.files.inject = [&](FileOp op, std::string_view name) {
      writes += op == FileOp::Write && name == "QN6REG.DAT";
      return 0;
    };
    Pick(run.term, kNamesEditor);
    if (!save) Pick(run.term, 7), Line(run.term, "Spies");
    Pick(run.term, save ? kQuitAndSave : kAbortNames);
    Pick(run.term, kQuit);
    ASSERT_EQ(run.Run(), 0);
    EXPECT_EQ(writes, save ? 1 : 0);
    EXPECT_EQ(run.File("QN6REG.DAT"), names);
    EXPECT_EQ(run.app.game.names.Get(NamesRecord::kCovertAgentName), save ? "Intelligence Agents" : "Spies");
  }
}

// A names file with oversized length bytes and control bytes is shown, edited and saved
// back without harm: every field reads no further than its capacity.
TEST(NamesEditor, DamagedNamesAreShownAndKept) {
  ProgramRun run;
  Bytes names = ex::DefaultNamesFile();
  for (std::size_t off = ex::names::kWeakForce; off <= ex::names::kTerritoryF; off += 31) names[off] = 255;
  names[ex::names::kFoodMarket] = 255;
  ex::PutCounted(names, ex::names::kBank, "Bank\a\r\n\b of\tBells");
  WriteBytes(run.dir / "QN6REG.DAT", names);
  Pick(run.term, kNamesEditor);
  Pick(run.term, 4), Line(run.term, "Raiders");
  Pick(run.term, kQuitAndSave);
  Pick(run.term, kQuit);
  ASSERT_EQ(run.Run(), 0);
  ex::PutCounted(names, ex::names::kOffensiveForce, "Raiders");
  EXPECT_EQ(run.File("QN6REG.DAT"), names);
}

}  // namespace
}  // namespace qn

// The settings editor inside the reset: its summary and menu, the seven prompts and their
// range checks, and what becomes of the edits.
#include <gtest/gtest.h>

#include "game_files.h"
#include "program_test_support.h"
#include "config/settings_editor.h"
#include "screen_pictures.h"

namespace qn {
namespace {

using namespace testing_support;
namespace ex = expected;

Bytes NamesBytes(const ProgramRun& run) {
  return Bytes(run.app.game.names.bytes.begin(), run.app.game.names.bytes.end());
}

// The names file of an edited game: every setting outside its range.
Bytes OutOfRangeNames() {
  Bytes b = ex::DefaultNamesFile();
  ex::Put16(b, ex::names::kTurnsPerDay, 500);
  ex::Put16(b, ex::names::kProtectionTurns, -3);
  ex::Put32(b, ex::names::kMarketLand, 2000000);
  ex::Put16(b, ex::names::kLandCreation, 0);
  ex::Put16(b, ex::names::kBankInterest, 32767);
  ex::Put16(b, ex::names::kAttacksPerDay, -1);
  ex::Put16(b, ex::names::kCovertsPerDay, 5000);
  b[ex::names::kFoodMarket] = 255;  // a text longer than the screen's width, wrapping
  return b;
}

void StartSettingsEditor(ProgramRun& run) {
  Pick(run.term, kReset);
  run.term.Press(keys::Char('y'));
}

TEST(SettingsEditor, SummaryAndMenuAreShownAgainAfterEscape) {
  ProgramRun run;
  StartSettingsEditor(run);
  run.term.Press({keys::Down, keys::Down, keys::Escape, keys::Escape});
  run.RunUntilWaiting();
  EXPECT_PICTURE(PageShows(run.screen(), kSettingsEditorPicture));
  for (int i = 0; i < 10; ++i)  // the bar is back on item 1
    EXPECT_EQ(AttrAt(run.screen(), kSettingsMenu.left, kSettingsMenu.top + i), i == 0 ? 0x70 : 0x1F) << i;
  EXPECT_EQ(AttrAt(run.screen(), kSettingsMenu.left - 1, kSettingsMenu.top - 1), 0x19);
}

// The prompt shows the current value, whatever it is, and each closes in its own way.
TEST(SettingsEditor, PromptsShowTheCurrentValue) {
  const std::pair<int, std::string> prompts[] = {
      {kTurns, "Set New # of turns per Day [1-100, Default = 500]: "},
      {kProtection, "Set New # of turns of protection [1-10000, Default = -3]: "},
      {kMarketLand, "Set New # of territories in original market [1-10000, Default = 2000000]: "},
      {kLandCreation, "Set New # of territories to create per 1/50th of a day [1-100, Default = 0]: "},
      {kBankInterest, "Set New Bank Daily Interest Rate [1-100, Default = 32767] : "},
      {kAttacks, "Set New # of Attacks Per Day [1-10, Default = -1] : "},
      {kCoverts, "Set New # of Coverts Per Day [1-1000, Default = 5000] : "},
  };
  for (const auto& [item, prompt] : prompts) {
    SCOPED_TRACE(prompt);
    ProgramRun run;
    WriteBytes(run.dir / "QN6REG.DAT", OutOfRangeNames());
    StartSettingsEditor(run);
    Pick(run.term, item);
    run.RunUntilWaiting();
    // The Edit Setup Window; long prompts wrap at its edge.
    const auto& w = kSettingsPrompt;
    std::string shown = run.Row(w.top, w.left, w.right) + run.Row(w.top + 1, w.left, w.right);
    EXPECT_EQ(shown.substr(0, prompt.size()), prompt);
    EXPECT_NE(run.Row(w.top - 1, w.left - 1, w.right + 1).find("Edit Setup Window"), std::string::npos);
    EXPECT_EQ(AttrAt(run.screen(), w.left, w.top), 0x57);
  }
}

struct Input {
  int item;
  std::string typed;
  std::size_t offset;
  int32_t stored;  // what the setting holds afterwards
  bool isLong = false;
};

TEST(SettingsEditor, ValuesFromOneToTheLimitAreStoredAndAnythingElseKeepsTheOldValue) {
  namespace off = ex::names;
  const Input inputs[] = {
      {kTurns, "0", off::kTurnsPerDay, 5},         {kTurns, "101", off::kTurnsPerDay, 5},
      {kTurns, "abc", off::kTurnsPerDay, 5},       {kTurns, "20x", off::kTurnsPerDay, 5},
      {kTurns, "20 ", off::kTurnsPerDay, 5},       {kTurns, "", off::kTurnsPerDay, 5},
      {kTurns, "  20", off::kTurnsPerDay, 20},     {kTurns, "+20", off::kTurnsPerDay, 20},
      {kTurns, "$14", off::kTurnsPerDay, 20},      {kTurns, "100", off::kTurnsPerDay, 100},
      {kAttacks, "10", off::kAttacksPerDay, 10},   {kAttacks, "11", off::kAttacksPerDay, 2},
      {kCoverts, "1000", off::kCovertsPerDay, 1000}, {kCoverts, "1001", off::kCovertsPerDay, 10},
      {kMarketLand, "10000", off::kMarketLand, 10000, true}, {kMarketLand, "10001", off::kMarketLand, 1000, true},
      {kProtection, "70000", off::kProtectionTurns, 15},     {kProtection, "-65535", off::kProtectionTurns, 15},
      {kProtection, "1", off::kProtectionTurns, 1},          {kLandCreation, "99", off::kLandCreation, 99},
      {kBankInterest, "-5", off::kBankInterest, 10},         {kBankInterest, "$FFFFFFFF", off::kBankInterest, 10},
  };
  for (const Input& in : inputs) {
    SCOPED_TRACE("item " + std::to_string(in.item) + " '" + in.typed + "'");
    ProgramRun run;
    StartSettingsEditor(run);
    Pick(run.term, in.item), Line(run.term, in.typed);
    Pick(run.term, kAbort);  // the edit stays in memory
    Pick(run.term, kQuit);
    ASSERT_EQ(run.Run(), 0);
    const Bytes names = NamesBytes(run);
    EXPECT_EQ(in.isLong ? ex::Get32(names, in.offset) : ex::Get16(names, in.offset), in.stored);
    // Nothing else moved.
    Bytes expected = ex::DefaultNamesFile();
    in.isLong ? ex::Put32(expected, in.offset, in.stored) : ex::Put16(expected, in.offset, in.stored);
    EXPECT_EQ(names, expected);
  }
}

// Out-of-range values from the file are shown and kept unless replaced, and saved as they are.
TEST(SettingsEditor, OutOfRangeValuesAreKeptUnlessReplaced) {
  ProgramRun run;
  WriteBytes(run.dir / "QN6REG.DAT", OutOfRangeNames());
  StartSettingsEditor(run);
  Pick(run.term, kAttacks), Line(run.term, "4");
  Pick(run.term, kEditStrings), Pick(run.term, 17);  // Quit & Save
  Pick(run.term, kAbort);
  Pick(run.term, kQuit);
  ASSERT_EQ(run.Run(), 0);
  Bytes expected = OutOfRangeNames();
  ex::Put16(expected, ex::names::kAttacksPerDay, 4);
  EXPECT_EQ(run.File("QN6REG.DAT"), expected);
}

// "Edit Strings" and "Quit & Save" write the names file at once, with the settings edited
// so far, even when the reset is then abandoned; a later save writes the edits too.
TEST(SettingsEditor, EditsAreSavedByTheNamesEditorEvenAfterABORT) {
  ProgramRun run;
  StartSettingsEditor(run);
  Pick(run.term, kTurns), Line(run.term, "20");
  Pick(run.term, kEditStrings), Pick(run.term, 17);
  Pick(run.term, kCoverts), Line(run.term, "99");
  Pick(run.term, kAbort);
  run.term.Press(keys::End);  // stop in the main menu and look at the files
  run.RunUntilWaiting();
  Bytes expected = ex::DefaultNamesFile();
  ex::Put16(expected, ex::names::kTurnsPerDay, 20);
  EXPECT_EQ(run.File("QN6REG.DAT"), expected);
  EXPECT_FALSE(run.Exists("EMPIRES.QN"));
  // The covert edit after the save lives in memory only, until the next save.
  EXPECT_EQ(ex::Get16(NamesBytes(run), ex::names::kCovertsPerDay), 99);
}

TEST(SettingsEditor, AbandonedEditsReachTheNextSaveOfTheNamesEditor) {
  ProgramRun run;
  StartSettingsEditor(run);
  Pick(run.term, kTurns), Line(run.term, "20");
  Pick(run.term, kAbort);
  Pick(run.term, kNamesEditor), Pick(run.term, 17);
  Pick(run.term, kQuit);
  ASSERT_EQ(run.Run(), 0);
  Bytes expected = ex::DefaultNamesFile();
  ex::Put16(expected, ex::names::kTurnsPerDay, 20);
  EXPECT_EQ(run.File("QN6REG.DAT"), expected);
}

// The Edit Setup Window opens and closes for every choice: its screen block is
// allocated once per choice, Escape and the two ways out included.
TEST(SettingsEditor, EveryChoiceOpensTheEditSetupWindow) {
  ProgramRun run;
  constexpr std::size_t kEditWindowBlock = 8 * 73 * 2 + 12;  // columns 4..76, rows 14..21
  int opened = 0;
  run.m.heap.refuse = [&](std::size_t size) {
    opened += size == kEditWindowBlock;
    return false;
  };
  StartSettingsEditor(run);
  run.term.Press(keys::Escape);
  Pick(run.term, kTurns), Line(run.term, "");
  Pick(run.term, kEditStrings), Pick(run.term, 18);
  Pick(run.term, kSaveAndQuit);
  Pick(run.term, kQuit);
  ASSERT_EQ(run.Run(), 0);
  EXPECT_EQ(opened, 4);
  EXPECT_TRUE(run.Exists("EMPIRES.QN"));
}

// The settings left in memory by "ABORT!" are those a player deletion in the same run
// gives the emptied slot.
TEST(SettingsEditor, AbandonedEditsAreWhatADeletedSlotGets) {
  ProgramRun run;
  for (const auto& [name, bytes] : ex::NewGameFiles({}, ex::DefaultNamesFile())) WriteBytes(run.dir / name, bytes);
  StartSettingsEditor(run);
  Pick(run.term, kTurns), Line(run.term, "20");
  Pick(run.term, kAbort);
  Pick(run.term, kFullEditor);
  run.term.Press({keys::Enter, keys::Enter});  // "Select Empire", the computer empire
  Pick(run.term, 17);                          // "DELETE PLAYER"
  run.term.Press({keys::Char('y'), keys::Escape, keys::Down, keys::Enter});  // out, "End Program"
  Pick(run.term, kQuit);
  ASSERT_EQ(run.Run(), 0);
  Bytes empires = ex::NewEmpiresFile(5, 2, 10);
  const Bytes slotA = ex::EmptySlot(ex::At(empires, 0, ex::kEmpireSize), 20, 2, 10);
  ex::Put(empires, 0, slotA);
  EXPECT_EQ(run.File("EMPIRES.QN"), empires);
  EXPECT_EQ(run.File("QN6REG.DAT"), ex::DefaultNamesFile());
}

}  // namespace
}  // namespace qn

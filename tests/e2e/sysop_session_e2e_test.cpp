// A sysop's session with the real program in a real terminal, at a fixed date and time:
// a reset over an old game with every setting and a name edited, the names editor from
// the main menu, then (after the game has taken on a player) the empire editor touching
// every value item, the military and territory editors and a player deletion, and
// "Quit". The screens are checked where it matters, text and colours; every file byte
// for byte against bytes built here from the record layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "config/game_reset.h"
#include "config/names_editor.h"
#include "config/settings_editor.h"
#include "empire/edit_screen.h"
#include "empire/empire_editor.h"
#include "empire/empire_screen.h"
#include "empire/military_editor.h"
#include "game_files.h"
#include "pane.h"
#include "shell/main_menu.h"
#include "tmux_session.h"

namespace qn::e2e {
namespace {

using namespace expected;

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
Bytes FileBytes(TmuxSession& t, const std::string& name) { return AsBytes(ReadFile(t.dir() + "/" + name)); }
void WriteFile(TmuxSession& t, const std::string& name, const Bytes& bytes) {
  std::ofstream out(t.dir() + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}


// The old game: a names file whose reserved block the game filled, and files of every kind
// for the reset to replace or erase.
Bytes OldNames() {
  Bytes names = DefaultNamesFile();
  Fill(names, 0, 1283, 0x5A);
  return names;
}

void WriteOldGame(const std::string& dir) {
  const std::pair<const char*, Bytes> files[] = {
      {"QN6REG.DAT", OldNames()},          {"EMPIRES.QN", NewEmpiresFile(9, 2, 10)},
      {"GAMESET.QN", NewGamesetFile(77)},  {"EVENTS.QN", Bytes(285 * 2, 1)},
      {"EVENTS2.QN", Bytes(300, 2)},       {"MESSAGES.QN", Bytes(kMessageSize, 3)},
      {"REPORTS.QN", Bytes(kReportSize, 4)}};
  for (const auto& [name, bytes] : files) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

// The frame's corner and the title's first letter of the window, where its screen puts
// it, in the PC colours they must have.
void ExpectWindow(const std::vector<PaneRow>& rows, const FrameSpec& window, int frameAttr, const std::string& corner,
                  int titleAttr) {
  const std::string title(window.title);
  const int left = window.left, top = window.top;
  EXPECT_EQ(At(rows, left - 1, top - 1).glyph, corner) << title;
  EXPECT_EQ(PcAttrAt(rows, left - 1, top - 1), frameAttr) << title;
  const std::string frameRow = RowText(rows, top - 1, 1, 80);
  const auto at = frameRow.find(title);
  ASSERT_NE(at, std::string::npos) << frameRow;
  // The title's column: count the glyphs before it.
  int col = 1;
  for (std::size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(frameRow[i]) & 0xC0) != 0x80) ++col;
  EXPECT_EQ(PcAttrAt(rows, col, top - 1), titleAttr) << title;
}

// A prompt window's text, its rows run together: its long lines wrapped back into one.
std::string PromptText(TmuxSession& t, const FrameSpec& window) {
  std::string text;
  for (const std::string& row : RegionRows(t.Cells(), Inside(window))) text += row;
  return text;
}

// Types a line once the prompt shows in the prompt window, and waits until `done` holds.
// Its failures are fatal: call it inside ASSERT_NO_FATAL_FAILURE.
void Answer(TmuxSession& t, const FrameSpec& window, const std::string& prompt, const std::string& line,
            const std::function<bool()>& done) {
  ASSERT_TRUE(t.WaitFor([&] { return PromptText(t, window).rfind(prompt, 0) == 0; }));
  if (!line.empty()) t.SendKeys("-l -- '" + line + "'");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor(done));
}

constexpr Region kValues = Inside(ValuesWindow(""));
constexpr Region kMainMenuArea = Inside(kMainMenu);

// Whether the main menu's bar is on its first item, as it is whenever the menu comes back.
bool MainMenuReady(TmuxSession& t) { return PcAttrAt(t.Cells(), kMainMenuArea.left, kMainMenuArea.top) == 0x70; }

// A row of the values window from the column `from` on starts with `value`, the prompt gone.
bool ShowsValue(TmuxSession& t, int row, int from, const std::string& value) {
  const Region r = RowOf(kValues, row, from);
  return RowText(t.Cells(), r.top, r.left, r.right).rfind(value, 0) == 0 && !TextHas(t, "[Default = ");
}

TEST(SysopSessionInTmux, ResetNamesAndEmpireEditorsThenQuit) {
  TmuxSession t(ProgramThenShell(AtFixedTime("1996-03-01 06:00:00")), 80, 25, WriteOldGame);
  ASSERT_TRUE(t.WaitFor([&] { return MainMenuReady(t); }));
  {
    const auto rows = t.Cells();
    ASSERT_NO_FATAL_FAILURE(ExpectWindow(rows, kMainWindow, 0x4C, "╔", 0x4F));
    ASSERT_NO_FATAL_FAILURE(ExpectWindow(rows, kMainMenu, 0x19, "╔", 0x1F));
    EXPECT_EQ(RowText(rows, kMainMenuArea.top + 1, kMainMenuArea.left, kMainMenuArea.left + 18), "Edit QN6 Parameters");
    EXPECT_EQ(PcAttrAt(rows, kMainMenuArea.left, kMainMenuArea.top + 1), 0x1F);
  }

  // --- The reset: every setting, and the bank's name through "Edit Strings".
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitForText("Reset Quenlor 6? [y/N]"));
  t.SendKeys("y");
  ASSERT_NO_FATAL_FAILURE(WaitForPicture(t, testing_support::kSettingsEditorPicture));
  {
    const auto rows = t.Cells();
    ASSERT_NO_FATAL_FAILURE(ExpectWindow(rows, kResetWindow, 0x4C, "╔", 0x4F));
    EXPECT_EQ(PcAttrAt(rows, kResetWindow.left, kResetWindow.top), 0x47);
    ASSERT_NO_FATAL_FAILURE(ExpectWindow(rows, kSettingsMenu, 0x19, "╔", 0x1F));
    EXPECT_EQ(PcAttrAt(rows, kSettingsMenu.left, kSettingsMenu.top), 0x70);
  }
  const struct {
    int item;
    const char* prompt;
    const char* value;
    const char* summary;
  } settings[] = {
      {1, "Set New # of turns per Day [1-100, Default = 5]: ", "20", "Turns Per Day     : 20"},
      {2, "Set New # of turns of protection [1-10000, Default = 15]: ", "30", "Protection Turns  : 30"},
      {3, "Set New # of territories in original market [1-10000, Default = 1000]: ", "2000",
       "Market Land       : 2000"},
      {4, "Set New # of territories to create per 1/50th of a day [1-100, Default = 5]: ", "7",
       "Land Creation     : 7"},
      {5, "Set New Bank Daily Interest Rate [1-100, Default = 10] : ", "12", "Bank Interest     : 12"},
      {6, "Set New # of Attacks Per Day [1-10, Default = 2] : ", "3", "Attacks per Day   : 3"},
      {7, "Set New # of Coverts Per Day [1-1000, Default = 10] : ", "11", "Coverts per Day   : 11"},
  };
  for (const auto& s : settings) {
    t.SendKeys(Item(s.item));
    if (s.item == 1) {
      ASSERT_TRUE(t.WaitForText("Edit Setup Window"));
      const auto rows = t.Cells();
      ASSERT_NO_FATAL_FAILURE(ExpectWindow(rows, kSettingsPrompt, 0x5D, "┌", 0x5F));
      EXPECT_EQ(PcAttrAt(rows, kSettingsPrompt.left, kSettingsPrompt.top), 0x57);
    }
    ASSERT_NO_FATAL_FAILURE(Answer(t, kSettingsPrompt, s.prompt, s.value, [&] { return TextHas(t, s.summary); }));
  }
  t.SendKeys(Item(8));  // Edit Strings
  ASSERT_TRUE(t.WaitForText("Food Name         : Farms"));
  t.SendKeys(Item(2));
  ASSERT_NO_FATAL_FAILURE(Answer(t, kNamesPrompt, "Set New Name of Bank [Default = The Inter-Planetary Bank]: ",
                                 "First Bank", [&] { return TextHas(t, "Bank Name         : First Bank"); }));
  t.SendKeys(Item(17));  // Quit & Save
  ASSERT_TRUE(t.WaitForText("Bank Name         : First Bank"));
  ASSERT_TRUE(t.WaitForText("Turns Per Day     : 20"));
  t.SendKeys(Item(9));  // Save & Quit
  ASSERT_TRUE(t.WaitFor([&] {
    return TextHas(t, "Quenlor Utility System") && MainMenuReady(t) &&
           FileBytes(t, "EVENTS.QN").size() == 285;
  }));

  Bytes names = OldNames();
  Put16(names, names::kTurnsPerDay, 20);
  Put16(names, names::kProtectionTurns, 30);
  Put32(names, names::kMarketLand, 2000);
  Put16(names, names::kLandCreation, 7);
  Put16(names, names::kBankInterest, 12);
  Put16(names, names::kAttacksPerDay, 3);
  Put16(names, names::kCovertsPerDay, 11);
  PutCounted(names, names::kBank, "First Bank");
  const Bytes newEmpires = NewEmpiresFile(20, 3, 11);
  EXPECT_EQ(FileBytes(t, "QN6REG.DAT"), names);
  EXPECT_EQ(FileBytes(t, "EMPIRES.QN"), newEmpires);
  EXPECT_EQ(FileBytes(t, "GAMESET.QN"), NewGamesetFile(2000));
  EXPECT_EQ(FileBytes(t, "EVENTS.QN"), NewEventsFile(7));
  for (const char* gone : {"EVENTS2.QN", "MESSAGES.QN", "REPORTS.QN"})
    EXPECT_FALSE(std::filesystem::exists(t.dir() + "/" + gone)) << gone;

  // --- The names editor from the main menu.
  t.SendKeys(Item(2));
  ASSERT_TRUE(t.WaitForText("Weak Force Name   : Soldiers"));
  {
    const auto rows = t.Cells();
    ASSERT_NO_FATAL_FAILURE(ExpectWindow(rows, kNamesWindow, 0x4C, "╔", 0x4F));
    ASSERT_NO_FATAL_FAILURE(ExpectWindow(rows, kNamesMenu, 0x19, "╔", 0x1F));
    // Where it stands is the names editor's picture; here, that the new name is shown.
    EXPECT_NE(RegionRows(rows, RowOf(Inside(kNamesWindow), 2))[0].find("Bank Name         : First Bank  "), std::string::npos);
  }
  const struct {
    int item;
    const char* prompt;
    const char* value;
    const char* shown;
  } renames[] = {
      {3, "Set New Weak Force Name [Default = Soldiers]: ", "Troopers", "Weak Force Name   : Troopers"},
      {6, "Set New Strong Force Name [Default = KV Elite Forces]: ", "Titans", "Strong Force Name : Titans"},
      {7, "Set New Covert Agent Name [Default = Intelligence Agents]: ", "Spies", "Covert Agent Name : Spies"},
      {13, "Set New Money Making Territory #3 Name [Default = Tourist Sites]: ", "Resorts",
       "Money Ter. #3 Name: Resorts"},
  };
  for (const auto& r : renames) {
    t.SendKeys(Item(r.item));
    if (r.item == 3) {
      ASSERT_TRUE(t.WaitForText("Enter Strings"));
      const auto rows = t.Cells();
      ASSERT_NO_FATAL_FAILURE(ExpectWindow(rows, kNamesPrompt, 0x4C, "┌", 0x4F));
      ASSERT_NO_FATAL_FAILURE(ExpectWindow(rows, kNamesInput, 0x19, "┌", 0x1F));
    }
    ASSERT_NO_FATAL_FAILURE(Answer(t, kNamesPrompt, r.prompt, r.value, [&] { return TextHas(t, r.shown); }));
  }
  t.SendKeys(Item(17));
  ASSERT_TRUE(t.WaitFor([&] { return !TextHas(t, "Quenlor Names Editor") && MainMenuReady(t); }));
  PutCounted(names, names::kWeakForce, "Troopers");
  PutCounted(names, names::kStrongForce, "Titans");
  PutCounted(names, names::kCovertAgent, "Spies");
  PutCounted(names, names::kTerritoryC, "Resorts");
  EXPECT_EQ(FileBytes(t, "QN6REG.DAT"), names);

  // --- The game has been played meanwhile: a player in slot C, their reports, a message.
  Bytes empires = newEmpires;
  Put(empires, Slot('C'), Counted("Carol"));
  Put(empires, Slot('C') + 31, Counted("Cathay"));
  Put(empires, Slot('C') + 62, Long(7));
  WriteFile(t, "EMPIRES.QN", empires);
  Bytes reports;
  for (int32_t owner : {7, 0, 7}) {
    Bytes r(kReportSize, static_cast<uint8_t>(0x41 + reports.size() / kReportSize));
    Put(r, 0, Long(owner));
    reports.insert(reports.end(), r.begin(), r.end());
  }
  WriteFile(t, "REPORTS.QN", reports);
  const Bytes gameMessage(kMessageSize, 0x6D);
  WriteFile(t, "MESSAGES.QN", gameMessage);

  // --- The empire editor: slot A, every value item.
  t.SendKeys("Down Down Enter");
  ASSERT_TRUE(t.WaitForText("Select Empire"));
  t.SendKeys("Enter");
  const Region list = Inside(kEmpireList);
  ASSERT_NO_FATAL_FAILURE(WaitForPicture(t, "the empire list", {list.left, list.top, list.right, list.top + 2}, R"(
A-$COMPUTER$-The First Colony
C-Carol-Cathay

)"));
  {
    const auto rows = t.Cells();
    ASSERT_NO_FATAL_FAILURE(ExpectWindow(rows, kEmpireList, 0x5D, "┌", 0x5F));
    EXPECT_EQ(PcAttrAt(rows, list.left, list.top), 0x70);
    EXPECT_EQ(PcAttrAt(rows, list.left, list.top + 1), 0x5F);
  }
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitForText("Choose Edit Item"));
  {
    const auto rows = t.Cells();
    ASSERT_NO_FATAL_FAILURE(ExpectWindow(rows, ValuesWindow("Edit Empire"), 0x5D, "┌", 0x5F));
    ASSERT_NO_FATAL_FAILURE(ExpectWindow(rows, kItemMenu, 0x19, "┌", 0x1F));
    const Region covert = RowOf(kValues, 11);
    EXPECT_EQ(RowText(rows, covert.top, covert.left, covert.left + 6), "Spies: ");  // the covert agents' new name
    EXPECT_EQ(PcAttrAt(rows, covert.left, covert.top), 0x57);
    const int valueCol = kValues.left + kEmpireValueColumn - 1;
    EXPECT_EQ(RowText(rows, covert.top, valueCol, valueCol + 2), "100");
    EXPECT_EQ(PcAttrAt(rows, valueCol, covert.top), 0x5E);
    EXPECT_EQ(RowText(rows, kItemMenu.top, kItemMenu.left, kItemMenu.left + 3), "Done");
    EXPECT_EQ(PcAttrAt(rows, kItemMenu.left, kItemMenu.top), 0x70);
  }
  const struct {
    int item;
    std::string prompt;
    const char* value;
    const char* shown;  // the display row's value afterwards
  } values[] = {
      {2, "Set New UserName [Default = $COMPUTER$]: ", "Sysop", "Sysop"},
      {3, "Set New Empire Name [Default = The First Colony]: ", "New Colony", "New Colony"},
      {4, "Set New Score [Default = 0]: ", "1234", "1234"},
      {5, "Set New # of Turns Today [Default = 20]: ", "70000", "4464"},
      {6, "Set New Population in Millions [Default = 400]: ", "555", "555 Million"},
      {7, "Set New Tax Rate [Default = 10]: ", "25", "25"},
      {8, "Set New Credits [Default = 0]: ", "-40", "-40"},
      {9, "Set New Bank Credits [Default = 0]: ", "$FF", "255"},
      {10, "Set New Food Level [Default = 10000]: ", "99999", "99999"},
      {11, "Set New # of Attacks Left Today [Default = 3]: ", "4", "4"},
      {12, "Set New # of Spies [Default = 100]: ", "321", "321"},
      {13, "Set New CommandBase %% [Default = 10]: ", "150", "10"},  // out of range: kept
      {14, "Set New Total Turns [Default = 16]: ", "99", "99"},
  };
  for (const auto& v : values) {
    t.SendKeys(Item(v.item));
    if (v.item == 2) {
      ASSERT_TRUE(t.WaitForText("Edit Info"));
      ASSERT_NO_FATAL_FAILURE(ExpectWindow(t.Cells(), kInputWindow, 0x19, "┌", 0x1F));
    }
    ASSERT_NO_FATAL_FAILURE(Answer(t, kInputWindow, v.prompt, v.value,
                                   [&] { return ShowsValue(t, v.item - 1, kEmpireValueColumn, v.shown); }));
  }

  // The military and territory editors: two rows each.
  const struct {
    int editorItem;
    const char* title;
    std::vector<std::tuple<int, std::string, const char*>> rows;  // item, prompt, value
  } editors[] = {
      {15, "Edit Military",
       {{5, "Set New Number of Titans [Default = 250]: ", "300"},
        {6, "Set New Number of Transports [Default = 15]: ", "-2"}}},
      {16, "Edit Territory",
       {{4, "Set New Number of Resorts [Default = 15]: ", "77"}, {7, "Set New Number of Farms [Default = 5]: ", "8"}}},
  };
  for (const auto& e : editors) {
    t.SendKeys(Item(e.editorItem));
    ASSERT_TRUE(t.WaitForText(e.title));
    for (const auto& [item, prompt, value] : e.rows) {
      t.SendKeys(Item(item));
      ASSERT_NO_FATAL_FAILURE(Answer(t, kInputWindow, prompt, value, [&, row = item - 1, shown = std::string(value)] {
        return ShowsValue(t, row, kCountColumn, shown);
      }));
    }
    t.SendKeys(Item(1));
    ASSERT_TRUE(t.WaitFor([&] { return TextHas(t, "Edit Empire") && !TextHas(t, e.title); }));
  }

  // --- Player 7 in slot C is deleted.
  t.SendKeys(Item(1));
  ASSERT_TRUE(t.WaitFor([&] { return !TextHas(t, "Edit Empire"); }));
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitForText("C-Carol-Cathay"));
  t.SendKeys("Down Enter");
  ASSERT_TRUE(t.WaitFor([&] { return ShowsValue(t, 1, kEmpireValueColumn, "Carol"); }));
  t.SendKeys(Item(17));
  ASSERT_TRUE(t.WaitForText("Are you POSITIVE? [y/N]"));
  t.SendKeys("y");
  ASSERT_TRUE(t.WaitFor([&] { return ShowsValue(t, 5, kEmpireValueColumn, "200 Million") && !TextHas(t, "Carol"); }));
  t.SendKeys(Item(1));
  ASSERT_TRUE(t.WaitFor([&] { return !TextHas(t, "Edit Empire"); }));
  t.SendKeys("Down Enter");  // "End Program"
  ASSERT_TRUE(t.WaitFor([&] { return TextHas(t, "Quenlor Full-Editor") && MainMenuReady(t); }));
  t.SendKeys("End Enter");  // "Quit"
  ExpectEndedAndRestored(t, 0);

  // --- Every file.
  EXPECT_EQ(FileBytes(t, "QN6REG.DAT"), names);
  EXPECT_EQ(FileBytes(t, "GAMESET.QN"), NewGamesetFile(2000));
  EXPECT_EQ(FileBytes(t, "EVENTS.QN"), NewEventsFile(7));

  Bytes edited = empires;
  Put(edited, 0, Counted("Sysop"));
  Put(edited, 31, Counted("New Colony"));
  Put(edited, 305, Long(1234));
  Put(edited, 297, Short(4464));
  Put(edited, 265, Long(555));
  Put(edited, 263, Short(25));
  Put(edited, 269, Long(-40));
  Put(edited, 273, Long(255));
  Put(edited, 277, Long(99999));
  Put(edited, 281, Short(4));
  Put(edited, 259, Long(321));
  Put(edited, 293, Long(99));
  Put(edited, 208, Long(300));
  Put(edited, 78, Long(-2));
  Put(edited, 219, Long(77));
  Put(edited, 231, Long(8));
  Put(edited, Slot('C'), EmptySlot(expected::At(empires, Slot('C'), kEmpireSize), 20, 3, 11));
  EXPECT_EQ(FileBytes(t, "EMPIRES.QN"), edited);

  std::array<int32_t, 25> ids{};
  ids.fill(-1);
  ids[0] = 0;
  ids[2] = 7;
  Bytes messages = gameMessage;
  const auto notice = [&](const std::string& item, const std::string& empire) {
    const Bytes m = NoticeRecord(Notice(item, empire), ids);
    messages.insert(messages.end(), m.begin(), m.end());
  };
  notice("UserName", "The First Colony");
  for (const char* item : {"Empire Name", "Score", "# of Turns", "Population", "Tax Rate", "Credits", "Bank Credits",
                           "Food Stores", "# of Attacks", "Spies", "Command Base", "Total Turns Played",
                           "Military Power", "Military Power", "Territory", "Territory"})
    notice(item, "New Colony");
  EXPECT_EQ(FileBytes(t, "MESSAGES.QN"), messages);

  Bytes blanked = reports;
  for (std::size_t i : {0u, 2u})
    Put(blanked, i * kReportSize, BlankedReport(expected::At(reports, i * kReportSize, kReportSize)));
  EXPECT_EQ(FileBytes(t, "REPORTS.QN"), blanked);

  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(t.dir())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  // The game lock's folder, made when the first writing tool opened, stays; no note of an
  // unfinished change, no temporary file is left. The reset kept the old game in a backup,
  // and the change log has a line for each tool's changes.
  EXPECT_EQ(left, (std::vector<std::string>{"BACKUPS", "CHANGES.LOG", "EMPIRES.QN", "EVENTS.QN", "GAMESET.QN",
                                            "KVDOOR.LCK", "MESSAGES.QN", "QN6REG.DAT", "REPORTS.QN", "exit.txt",
                                            "qn.pid", "stty.txt", "tmux.sock"}));
  std::size_t backups = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(t.dir()) / "BACKUPS")) {
    EXPECT_TRUE(std::filesystem::exists(entry.path() / "BACKUP.LST")) << entry.path();
    ++backups;
  }
  EXPECT_EQ(backups, 1u);
  const Bytes log = FileBytes(t, "CHANGES.LOG");
  const std::string text(log.begin(), log.end());
  for (const char* tool :
       {" reset: new game (the old game kept in BACKUPS/", " names editor: ", " empire editor: ", " player deleted: "})
    EXPECT_NE(text.find(tool), std::string::npos) << tool << " in\n" << text;
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(t.dir()) / "KVDOOR.LCK"));  // its holder's note went with it
}

}  // namespace
}  // namespace qn::e2e

// The edit screen of an empire: its display, its menu, the 13 value items and the
// notices they post.
#include <gtest/gtest.h>

#include "empire_test_support.h"
#include "platform/snapshot.h"

namespace qn {
namespace {

using namespace empire_testing;

// One value item on the computer empire: the line typed, the bytes it leaves at the
// field's offset (none: the old value stays) and the notice it posts, always.
struct ValueCase {
  const char* what;
  int item;
  std::string typed;
  std::size_t offset;
  Bytes stored;
  std::string notice;
  std::string empireName = "The First Colony";
};

TEST(EmpireValueItems, EachItemStoresWhatSuitsItsFieldAndAlwaysPostsItsNotice) {
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  const ValueCase cases[] = {
      {"score", 4, "42", 305, Long(42), "Score"},
      {"score after spaces", 4, " 42", 305, Long(42), "Score"},
      {"score with a trailing space", 4, "42 ", 305, {}, "Score"},
      {"score in hex", 4, "$2A", 305, Long(42), "Score"},
      {"score, empty line", 4, "", 305, {}, "Score"},
      {"tax rate above 100", 7, "150", 263, {}, "Tax Rate"},
      {"tax rate 100", 7, "100", 263, Short(100), "Tax Rate"},
      {"tax rate 0", 7, "0", 263, Short(0), "Tax Rate"},
      {"tax rate below 0", 7, "-5", 263, {}, "Tax Rate"},
      {"total turns above 100", 14, "250", 293, {}, "Total Turns Played"},
      {"total turns 100", 14, "100", 293, Long(100), "Total Turns Played"},
      {"command base above 100", 13, "101", 204, {}, "Command Base"},
      {"command base 0", 13, "0", 204, Long(0), "Command Base"},
      {"turns: the low 16 bits", 5, "70000", 297, Short(4464), "# of Turns"},
      {"attacks: the low 16 bits", 11, "-1", 281, Short(-1), "# of Attacks"},
      {"population", 6, "$FFFFFFFF", 265, Long(-1), "Population"},
      {"credits", 8, "2147483647", 269, Long(2147483647), "Credits"},
      {"bank credits beyond 32 bits", 9, "2147483648", 273, {}, "Bank Credits"},
      {"food", 10, "-3", 277, Long(-3), "Food Stores"},
      {"covert agents", 12, "-7", 259, Long(-7), "Intelligence Agents"},
      {"user name of 40 characters", 2, forty, 0, Counted(forty.substr(0, 30)), "UserName"},
      {"user name, empty line", 2, "", 0, {}, "UserName"},
      {"empire name of three spaces", 3, "   ", 31, Counted("   "), "Empire Name", "   "},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameRun run;
    run.EditSlotAAndQuit({c.item}, c.typed);

    Bytes expected = run.empires;
    Put(expected, Slot('A') + c.offset, c.stored);
    EXPECT_EQ(run.File("EMPIRES.QN"), expected);
    EXPECT_EQ(run.File("MESSAGES.QN"), NoticeRecord(Notice(c.notice, c.empireName), ResetSlotIds()));
  }
}

TEST(EmpireNotices, TheTextNamesTheItemAndTheEmpireAsItIsNowAndKeeps80Characters) {
  struct Case {
    const char* what;
    std::function<void(GameRun&)> arrange;
    int item;
    std::string typed;
    std::string line1;
  };
  const Case cases[] = {
      {"tax rate of Zentar", [](GameRun& r) { Put(r.empires, Slot('A') + 31, Counted("Zentar")); }, 7, "20",
       "Someone has edited the \x0B" "Tax Rate\x07 of \x0B" "Zentar\x07"},
      {"renamed empire", [](GameRun&) {}, 3, "Zentar",
       "Someone has edited the \x0B" "Empire Name\x07 of \x0B" "Zentar\x07"},
      // 23 + 1 + 30 + 1 + 4 + 1 + 30 + 1 = 91 characters, stored as the first 80.
      {"30-character item on a 30-character empire name",
       [](GameRun& r) {
         Put(r.names, 1966, Counted("ABCDEFGHIJKLMNOPQRSTUVWXYZabcd"));
         Put(r.empires, Slot('A') + 31, Counted("Empire of the Thirty Character"));
       },
       12, "", "Someone has edited the \x0B" "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd\x07 of \x0B" "Empire of the Thirty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameRun run;
    c.arrange(run);
    run.WriteGame();
    run.EditSlotAAndQuit({c.item}, c.typed);
    ASSERT_LE(c.line1.size(), 80u);
    EXPECT_EQ(run.File("MESSAGES.QN"), NoticeRecord(c.line1, ResetSlotIds()));
  }
}

// The display from column 23, row 5 of the screen: labels at its column 1, values at
// its column 25 (screen column 47), the window 51 columns wide (to screen column 73).
constexpr int kLabelCol = 23, kValueCol = 47, kRightCol = 73, kTopRow = 5;

std::string ValueCells(const uint8_t* p, int row) { return RowText(p, kTopRow + row - 1, kValueCol, kRightCol); }
std::string Padded(const std::string& s) { return s + std::string(static_cast<std::size_t>(27) - s.size(), ' '); }

TEST_F(EmpireEditorTest, EditScreenShowsLabelsValuesAndTheMenuCutTo17Characters) {
  // A 30-character user name and a 10-digit population do not fit the 27 columns after
  // the value column: they are cut at the window's edge instead of spilling over the
  // next row's label.
  Put(empires, Slot('A') + 0, Counted("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"));
  Put(empires, Slot('A') + 265, Long(1234567890));
  Put(empires, Slot('A') + 305, Long(-2147483647 - 1));
  WriteGame();
  OpenEditor();
  PickEntry(1);
  RunToScreen();
  const uint8_t* p = Screen();

  EXPECT_EQ(RowText(p, 4, 22, 22), "┌");
  EXPECT_EQ(AttrAt(p, 22, 4), 0x5D);
  EXPECT_NE(RowText(p, 4, 23, 73).find("Edit Empire"), std::string::npos);
  const char* labels[] = {"UserName: ", "Name: ",         "Score: ", "Turns: ",        "Population: ",
                          "Tax Rate: ", "Credits: ",      "Bank Credits: ", "Food: ", "Attacks Left: ",
                          "Intelligence Agents: ", "CommandBase: ", "Total Turns: "};
  for (int row = 1; row <= 13; ++row) {
    const std::string label = labels[row - 1];
    EXPECT_EQ(RowText(p, kTopRow + row - 1, kLabelCol, kLabelCol + static_cast<int>(label.size()) - 1), label) << row;
    EXPECT_EQ(AttrAt(p, kLabelCol, kTopRow + row - 1), 0x57) << row;
    EXPECT_EQ(AttrAt(p, kValueCol, kTopRow + row - 1), 0x5E) << row;
  }
  EXPECT_EQ(ValueCells(p, 1), "ABCDEFGHIJKLMNOPQRSTUVWXYZ1");
  EXPECT_EQ(ValueCells(p, 2), Padded("The First Colony"));
  EXPECT_EQ(ValueCells(p, 3), Padded("-2147483648"));
  EXPECT_EQ(ValueCells(p, 4), Padded("5"));
  EXPECT_EQ(ValueCells(p, 5), Padded("1234567890 Million"));
  EXPECT_EQ(ValueCells(p, 6), Padded("10"));
  EXPECT_EQ(ValueCells(p, 10), Padded("2"));
  EXPECT_EQ(ValueCells(p, 11), Padded("100"));
  EXPECT_EQ(ValueCells(p, 13), Padded("16"));
  EXPECT_EQ(AttrAt(p, kRightCol, kTopRow + 13), 0x57);  // below the values: the window's own

  // The item menu: 18 columns, so long items lose their last letter; the bar on "Done".
  EXPECT_NE(RowText(p, 2, 3, 20).find("Choose Edit Item"), std::string::npos);
  EXPECT_EQ(RowText(p, 3, 3, 20), "Done              ");
  EXPECT_EQ(AttrAt(p, 3, 3), 0x70);
  EXPECT_EQ(AttrAt(p, 3, 4), 0x1F);
  EXPECT_EQ(RowText(p, 4, 3, 20), "UserName          ");
  EXPECT_EQ(RowText(p, 13, 3, 20), "Attacks Left Toda ");
  EXPECT_EQ(RowText(p, 14, 3, 20), "Intelligence Agen ");
  EXPECT_EQ(RowText(p, 16, 3, 20), "Total Turns Playe ");
  EXPECT_EQ(RowText(p, 17, 3, 20), "Military          ");
}

TEST_F(EmpireEditorTest, AfterAnEditTheDisplayShowsTheNewValueAndTheBarStaysOnTheItem) {
  Put(empires, Slot('A') + 305, Long(1234567));
  WriteGame();
  OpenEditor();
  PickEntry(1);
  Item(4);
  Line("5");
  Item(7);
  Line("50");
  RunToScreen();
  const uint8_t* p = Screen();
  EXPECT_EQ(ValueCells(p, 3), Padded("5"));  // the rest of 1234567 is wiped
  EXPECT_EQ(ValueCells(p, 6), Padded("50"));
  EXPECT_EQ(RowText(p, 9, 3, 10), "Tax Rate");
  EXPECT_EQ(AttrAt(p, 3, 9), 0x70);
  EXPECT_EQ(AttrAt(p, 3, 3), 0x1F);
  EXPECT_EQ(AttrAt(p, 3, 6), 0x1F);
}

TEST_F(EmpireEditorTest, PromptsShowTheCurrentValueInTheInputWindow) {
  struct Case {
    int item;
    std::string prompt;
  };
  const Case cases[] = {
      {2, "Set New UserName [Default = $COMPUTER$]: "},
      {5, "Set New # of Turns Today [Default = 5]: "},
      {12, "Set New # of Intelligence Agents [Default = 100]: "},
      {13, "Set New CommandBase %% [Default = 10]: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    GameRun run;
    run.OpenEditor();
    run.PickEntry(1);
    run.Item(c.item);
    run.RunToScreen();
    const uint8_t* p = run.Screen();
    EXPECT_NE(RowText(p, 14, 5, 75).find("Edit Info"), std::string::npos);
    EXPECT_EQ(AttrAt(p, 4, 14), 0x19);
    EXPECT_EQ(RowText(p, 15, 5, 4 + static_cast<int>(c.prompt.size())), c.prompt);
    EXPECT_EQ(AttrAt(p, 5, 15), 0x17);
    EXPECT_EQ(run.term.lastFrame().cursorCol, 5 + static_cast<int>(c.prompt.size()));
  }
}

}  // namespace
}  // namespace qn

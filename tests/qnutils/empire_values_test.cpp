// The edit screen of an empire: its display, its menu, the 13 value items and the
// notices they post.
#include <gtest/gtest.h>

#include "empire_test_support.h"
#include "empire/edit_screen.h"
#include "empire/empire_screen.h"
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
  // This is the empire name the notice is expected to carry. Cases that rename the empire override
  // it with the new name.
  std::string empireName = "The First Colony";
};

TEST(EmpireValueItems, EachItemStoresWhatSuitsItsFieldAndAlwaysPostsItsNotice) {
  // The string has 40 characters, and only its first 30 are expected in the counted user name.
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  // Leading spaces are accepted but a trailing space stores nothing, and "$2A" reads as 42. Tax
  // rate, total turns and command base accept only 0 to 100. Turns and attacks keep the low 16
  // bits: 70000 − 65536 = 4464, and -1 stays -1. "$FFFFFFFF" stores -1, while 2147483648 stores
  // nothing. Every case, stored or not, still posts its notice.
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
    // A one-item path means Line is followed directly by leaving the edit screen, with no extra
    // Done.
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
    // The arrange step patches the GameRun's bytes before they are written for the run.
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
         // Names-record offset 1966 supplies the item name that the notice uses for item 12.
         Put(r.names, 1966, Counted("ABCDEFGHIJKLMNOPQRSTUVWXYZabcd"));
         // This empire name has exactly 30 characters. The first 60 bytes of the line hold
         // "Someone has edited the " (23), the colour byte (1), the 30-character item name, the
         // colour byte (1), " of " (4) and the colour byte (1). That leaves room for only 20
         // characters of the empire name.
         Put(r.empires, Slot('A') + 31, Counted("Empire of the Thirty Character"));
       },
       12, "", "Someone has edited the \x0B" "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd\x07 of \x0B" "Empire of the Thirty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameRun run;
    c.arrange(run);
    // Without this write the run would read the files the constructor wrote before the arrange
    // step.
    run.WriteGame();
    run.EditSlotAAndQuit({c.item}, c.typed);
    // This assertion checks the case data itself, so an expectation longer than 80 characters
    // fails as a test error.
    ASSERT_LE(c.line1.size(), 80u);
    EXPECT_EQ(run.File("MESSAGES.QN"), NoticeRecord(c.line1, ResetSlotIds()));
  }
}

// The values window's text area, and a value row of it from the value column on.
constexpr Region kValues = Inside(ValuesWindow(""));
// Rows count from 1 within the values window's text area. The returned region starts at
// kEmpireValueColumn.
constexpr Region Value(int row) { return RowOf(kValues, row, kEmpireValueColumn); }

// The one test of where the edit screen's windows stand and what they show: a layout
// change fails here, with a picture of the difference. The others read places from the
// screens' headers.
TEST_F(EmpireEditorTest, EditScreenShowsLabelsValuesAndTheMenuCutTo17Characters) {
  // A 30-character user name and a 10-digit population do not fit the 27 columns after
  // the value column: they are cut at the window's edge instead of spilling over the
  // next row's label.
  Put(empires, Slot('A') + 0, Counted("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"));
  Put(empires, Slot('A') + 265, Long(1234567890));
  // The minimum long is written as -2147483647 - 1 so the expression stays an int. The display
  // shows it as "-2147483648".
  Put(empires, Slot('A') + 305, Long(-2147483647 - 1));
  WriteGame();
  OpenEditor();
  PickEntry(1);
  RunToScreen();
  const uint8_t* p = Screen();

  // Menu labels are cut to 17 characters, as in "Attacks Left Toda". The user name stops at the
  // window edge after 27 columns, ending in "1".
  EXPECT_PICTURE(PageShows(p, "the edit screen", kWholeScreen, R"(
╔════════════Empire Editor═════════════╗System═══════════════════════╗
║┌─Choose Edit Item─┐                  ║                             ║
║│Done              │                  ║                             ║
║│UserName          │┌────────────────────Edit Empire────────────────────┐─┐
║│Name              ││UserName:               ABCDEFGHIJKLMNOPQRSTUVWXYZ1│ │
║│Score             ││Name:                   The First Colony           │ │
║│Turns             ││Score:                  -2147483648                │ │
║│Population        ││Turns:                  5                          │ │
║│Tax Rate          ││Population:             1234567890 Million         │ │
║│Credits           ││Tax Rate:               10                         │ │
║│Bank Credits      ││Credits:                0                          │ │
║│Food              ││Bank Credits:           0                          │ │
║│Attacks Left Toda ││Food:                   10000                      │ │
║│Intelligence Agen ││Attacks Left:           2                          │ │
║│Command Base      ││Intelligence Agents:    100                        │ │
║│Total Turns Playe ││CommandBase:            10                         │─┘
║│Military          ││Total Turns:            16                         │
║└──────────────────┘│                                                   │
║                    │                                                   │
║                    │                                                   │
╚════════════════════└───────────────────────────────────────────────────┘




)"));
  // Labels light grey and values yellow on magenta, the bar on "Done".
  EXPECT_PICTURE(PageShowsColours(p, "the values", WithFrame(ValuesWindow("")),
                               {{'f', 0x5D}, {'t', 0x5F}, {'l', 0x57}, {'v', 0x5E}}, R"(
ffffffffffffffffffffftttttttttttfffffffffffffffffffff
fllllllllllllllllllllllllvvvvvvvvvvvvvvvvvvvvvvvvvvvf
fllllllllllllllllllllllllvvvvvvvvvvvvvvvvvvvvvvvvvvlf
fllllllllllllllllllllllllvvvvvvvvvvvvvvvvvvvvvllllllf
fllllllllllllllllllllllllvvvvvvvvvvvllllllllllllllllf
fllllllllllllllllllllllllvvvvvvvvvvvvvvvvvvvvvvvvvvvf
fllllllllllllllllllllllllvvvvvvvvvvvvlllllllllllllllf
fllllllllllllllllllllllllvvvvvvvvvvvllllllllllllllllf
fllllllllllllllllllllllllvvvvvvvvvvvllllllllllllllllf
fllllllllllllllllllllllllvvvvvvvvvvvvvvvllllllllllllf
fllllllllllllllllllllllllvvvvvvvvvvvllllllllllllllllf
fllllllllllllllllllllllllvvvvvvvvvvvvvllllllllllllllf
fllllllllllllllllllllllllvvvvvvvvvvvvlllllllllllllllf
fllllllllllllllllllllllllvvvvvvvvvvvvlllllllllllllllf
flllllllllllllllllllllllllllllllllllllllllllllllllllf
flllllllllllllllllllllllllllllllllllllllllllllllllllf
flllllllllllllllllllllllllllllllllllllllllllllllllllf
fffffffffffffffffffffffffffffffffffffffffffffffffffff
)"));
  // The bar colour 0x70 lies on the first menu row, Done, when the screen opens.
  EXPECT_PICTURE(PageShowsColours(p, "the item menu", RowOf(Inside(kItemMenu), 1), {{'b', 0x70}, {'i', 0x1F}},
                               "bbbbbbbbbbbbbbbbbb"));
  // Rows without the bar use 0x1F.
  EXPECT_PICTURE(PageShowsColours(p, "the item menu", RowOf(Inside(kItemMenu), 2), {{'b', 0x70}, {'i', 0x1F}},
                               "iiiiiiiiiiiiiiiiii"));
}

TEST_F(EmpireEditorTest, AfterAnEditTheDisplayShowsTheNewValueAndTheBarStaysOnTheItem) {
  Put(empires, Slot('A') + 305, Long(1234567));
  WriteGame();
  OpenEditor();
  PickEntry(1);
  // Item presses Home first, so the second edit reaches item 7 regardless of where the bar was
  // left.
  Item(4);
  Line("5");
  Item(7);
  Line("50");
  RunToScreen();
  const uint8_t* p = Screen();
  EXPECT_PICTURE(PageShows(p, "the score", Value(3), "5"));  // the rest of 1234567 is wiped
  EXPECT_PICTURE(PageShows(p, "the tax rate", Value(6), "50"));
  const Region menu = Inside(kItemMenu);
  EXPECT_PICTURE(PageShows(p, "item 7", RowOf(menu, 7), "Tax Rate"));
  const Legend bar{{'b', 0x70}, {'i', 0x1F}};
  // Only the seventh of the eight menu rows carries the bar colour, the row of the last item
  // edited.
  EXPECT_PICTURE(PageShowsColours(p, "the bar", {menu.left, menu.top, menu.left, menu.top + 7}, bar, R"(
i
i
i
i
i
i
b
i
)"));
}

TEST_F(EmpireEditorTest, PromptsShowTheCurrentValueInTheInputWindow) {
  struct Case {
    int item;
    std::string prompt;
  };
  // Each prompt's default shows the computer empire's current value. The CommandBase prompt is
  // expected to display "%%" literally.
  const Case cases[] = {
      {2, "Set New UserName [Default = $COMPUTER$]: "},
      {5, "Set New # of Turns Today [Default = 5]: "},
      {12, "Set New # of Intelligence Agents [Default = 100]: "},
      {13, "Set New CommandBase %% [Default = 10]: "},
  };
  const Region input = Inside(kInputWindow);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    GameRun run;
    run.OpenEditor();
    run.PickEntry(1);
    run.Item(c.item);
    run.RunToScreen();
    const uint8_t* p = run.Screen();
    // The row above the input window's text area is its frame, whose title must include "Edit
    // Info".
    EXPECT_NE(run.Row(input.top - 1, input.left, input.right).find("Edit Info"), std::string::npos);
    EXPECT_PICTURE(PageShows(p, "the prompt", RowOf(input, 1), c.prompt));
    EXPECT_EQ(AttrAt(p, input.left, input.top), 0x17);
    // The cursor waits just past the prompt's last character, at input.left plus the prompt's
    // length.
    EXPECT_EQ(run.term.lastFrame().cursorCol, input.left + static_cast<int>(c.prompt.size()));
  }
}

}  // namespace
}  // namespace qn

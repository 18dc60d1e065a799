// Names that players and the game files control, on the sysop's screen: whatever bytes
// they hold, they show as glyphs in their own place and never act on the cursor, so a
// name can neither pass for another entry nor hide one.
#include <gtest/gtest.h>

#include "empire_test_support.h"

namespace qn {
namespace {

using namespace empire_testing;
using testing_support::kNamesEditor;
using testing_support::Pick;

TEST(ConsoleGlyphs, ControlBytesAreDrawnNotObeyed) {
  HeadlessTerminal term;
  Machine m{term};
  Console& con = m.console;
  const uint8_t* page0 = m.video.Page(0);
  con.Window(1, 1, 10, 3);

  con.Write("abc");
  con.WriteGlyphs(std::string("\r\n\b\a\x1b", 5));
  EXPECT_EQ(RowText(page0, 1, 1, 10), "abc♪◙◘•←  ");
  EXPECT_EQ(con.WhereX(), 9);
  EXPECT_EQ(con.WhereY(), 1);
  con.WriteGlyphs("xyz");  // glyphs wrap at the window's edge like any text
  EXPECT_EQ(RowText(page0, 2, 1, 10), "z         ");

  // The program's own texts still use the controls.
  con.Write("\r\nq\bQ");
  EXPECT_EQ(RowText(page0, 3, 1, 3), "Q  ");
  EXPECT_EQ(con.WhereX(), 2);
}

TEST_F(EmpireEditorTest, EntriesOfSelectEmpireShowNamesAsTheyAre) {
  // A carriage return that would draw slot A's entry again over slot B's; a line feed that
  // would push the rest of its entry over the next; backspaces that would overwrite "Bob".
  PutInUse('B', 2, "\rA-$COMPUTER$-The First Colony", "Forgery");
  PutInUse('C', 3, "Li\nne", "Lost");
  PutInUse('D', 4, "Bob\b\b\bEve", "Eden");
  PutInUse('E', 5, "Erin", "Elm");
  WriteGame();
  OpenEditor();
  term.Press(keys::Enter);
  RunToScreen();

  const uint8_t* p = Screen();
  EXPECT_EQ(RowText(p, 5, 35, 74), "A-$COMPUTER$-The First Colony           ");
  EXPECT_EQ(RowText(p, 6, 35, 74), "B-♪A-$COMPUTER$-The First Colony-Forgery");
  EXPECT_EQ(RowText(p, 7, 35, 74), "C-Li◙ne-Lost                            ");
  EXPECT_EQ(RowText(p, 8, 35, 74), "D-Bob◘◘◘Eve-Eden                        ");
  EXPECT_EQ(RowText(p, 9, 35, 74), "E-Erin-Elm                              ");
  EXPECT_EQ(RowText(p, 10, 35, 74), std::string(40, ' '));
  EXPECT_EQ(AttrAt(p, 35, 6), 0x5F);  // the forged row is slot B's, not a second bar
}

TEST_F(EmpireEditorTest, EditScreenValuesAndPromptDefaultShowNamesAsTheyAre) {
  PutInUse('A', 0, "Bob\b\b\bEve", "Ha\r\nven");
  WriteGame();
  OpenEditor();
  PickEntry(1);
  Item(2);  // UserName: its prompt waits for a line
  RunToScreen();

  const uint8_t* p = Screen();
  // The values window's text area starts in column 23 of row 5, the values in column 47.
  EXPECT_EQ(RowText(p, 5, 23, 58), "UserName:               Bob◘◘◘Eve   ");
  EXPECT_EQ(RowText(p, 6, 23, 58), "Name:                   Ha♪◙ven     ");
  EXPECT_EQ(RowText(p, 7, 23, 29), "Score: ");
  // The input window's text area starts in column 5 of row 15.
  EXPECT_EQ(RowText(p, 15, 5, 5 + 39), "Set New UserName [Default = Bob◘◘◘Eve]: ");
  EXPECT_EQ(term.lastFrame().cursorCol, 5 + 40);  // typing starts after the prompt
  EXPECT_EQ(term.lastFrame().cursorRow, 15);
}

TEST_F(EmpireEditorTest, CovertAgentsLabelShowsItsNameAsItIs) {
  PutInUse('B', 2, "Bea", "Bay");
  Put(names, expected::names::kCovertAgent, Counted("\rSpies"));
  WriteGame();
  OpenEditor();
  PickEntry(2);
  RunToScreen();
  const uint8_t* p = Screen();
  EXPECT_EQ(RowText(p, 15, 23, 29), "♪Spies:");
  EXPECT_EQ(RowText(p, 14, 23, 36), "Attacks Left: ");
  EXPECT_EQ(RowText(p, 16, 23, 35), "CommandBase: ");
}

TEST(NamesEditorGlyphs, ListingAndPromptShowNamesAsTheyAre) {
  testing_support::ProgramRun run;
  Bytes file = DefaultNamesFile();
  PutCounted(file, expected::names::kDefensiveForce, "Spice\nMarines");
  PutCounted(file, expected::names::kOffensiveForce, "Hawks\b\b\b\b\bDoves");
  WriteBytes(run.dir / "QN6REG.DAT", file);
  Pick(run.term, kNamesEditor);
  Pick(run.term, 4);  // Offensive Force Name: the prompt, then the string window waits for a line
  run.RunUntilWaiting();

  // Rows 2 to 4 lie under the string window.
  EXPECT_EQ(run.Row(5, 2, 36), "Offensive Name    : Hawks◘◘◘◘◘Doves");
  EXPECT_EQ(run.Row(6, 2, 34), "Defensive Name    : Spice◙Marines");
  EXPECT_EQ(run.Row(7, 2, 36), "Strong Force Name : KV Elite Forces");
  // The prompt in the edit window, whose text area starts in column 10 of row 15.
  EXPECT_EQ(run.Row(15, 10).find("Set New Offensive Force Name [Default = Hawks◘◘◘◘◘Doves]: "), 0u) << run.Row(15);
}

}  // namespace
}  // namespace qn

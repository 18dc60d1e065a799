// Names that players and the game files control, on the sysop's screen: whatever bytes
// they hold, they show as glyphs in their own place and never act on the cursor, so a
// name can neither pass for another entry nor hide one.
#include <gtest/gtest.h>

#include "config/names_editor.h"
#include "empire/edit_screen.h"
#include "empire/empire_editor.h"
#include "empire/empire_screen.h"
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
  const Region list = Inside(kEmpireList);
  EXPECT_PICTURE(PageShows(p, "the list", {list.left, list.top, list.right, list.top + 5}, R"(
A-$COMPUTER$-The First Colony
B-♪A-$COMPUTER$-The First Colony-Forgery
C-Li◙ne-Lost
D-Bob◘◘◘Eve-Eden
E-Erin-Elm

)"));
  EXPECT_EQ(AttrAt(p, list.left, list.top + 1), 0x5F);  // the forged row is slot B's, not a second bar
}

TEST_F(EmpireEditorTest, EditScreenValuesAndPromptDefaultShowNamesAsTheyAre) {
  PutInUse('A', 0, "Bob\b\b\bEve", "Ha\r\nven");
  WriteGame();
  OpenEditor();
  PickEntry(1);
  Item(2);  // UserName: its prompt waits for a line
  RunToScreen();

  const uint8_t* p = Screen();
  const Region values = Inside(ValuesWindow(""));
  EXPECT_PICTURE(PageShows(p, "the user name", RowOf(values, 1, kEmpireValueColumn), "Bob◘◘◘Eve"));
  EXPECT_PICTURE(PageShows(p, "the empire name", RowOf(values, 2, kEmpireValueColumn), "Ha♪◙ven"));
  EXPECT_PICTURE(PageShows(p, "the score's label", {values.left, values.top + 2, values.left + 6, values.top + 2}, "Score:"));
  const Region input = Inside(kInputWindow);
  EXPECT_PICTURE(PageShows(p, "the prompt", RowOf(input, 1), "Set New UserName [Default = Bob◘◘◘Eve]: "));
  EXPECT_EQ(term.lastFrame().cursorCol, input.left + 40);  // typing starts after the prompt
  EXPECT_EQ(term.lastFrame().cursorRow, input.top);
}

TEST_F(EmpireEditorTest, CovertAgentsLabelShowsItsNameAsItIs) {
  PutInUse('B', 2, "Bea", "Bay");
  Put(names, expected::names::kCovertAgent, Counted("\rSpies"));
  WriteGame();
  OpenEditor();
  PickEntry(2);
  RunToScreen();
  const uint8_t* p = Screen();
  const Region values = Inside(ValuesWindow(""));
  EXPECT_PICTURE(PageShows(p, "labels 10 to 12", {values.left, values.top + 9, values.left + 13, values.top + 11}, R"(
Attacks Left:
♪Spies:
CommandBase:
)"));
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

  // Rows 1 to 3 lie under the string window.
  const Region names = Inside(kNamesWindow);
  EXPECT_PICTURE(PageShows(run.screen(), "names 4 to 6", {names.left, names.top + 3, names.left + 34, names.top + 5}, R"(
Offensive Name    : Hawks◘◘◘◘◘Doves
Defensive Name    : Spice◙Marines
Strong Force Name : KV Elite Forces
)"));
  const Region prompt = Inside(kNamesPrompt);
  EXPECT_EQ(run.Row(prompt.top, prompt.left).find("Set New Offensive Force Name [Default = Hawks◘◘◘◘◘Doves]: "), 0u)
      << run.Row(prompt.top);
}

}  // namespace
}  // namespace qn

// The military and territory editors, and the deletion of a player.
#include <gtest/gtest.h>

#include "empire_test_support.h"
#include "empire/edit_screen.h"
#include "platform/snapshot.h"

namespace qn {
namespace {

using namespace empire_testing;

// Menu positions passed to Item(), which presses Home and then Down n - 1 times. In the edit
// screen's item menu, Done is item 1 and Military is item 15.
constexpr int kMilitary = 15, kTerritory = 16, kDelete = 17;

// One row of a count editor. Row 1 is the editor's first count, and it sits at menu item 2 because
// Done takes the first line. Offset is measured from the start of slot A.
struct CountCase {
  const char* what;
  int editor;
  int row;
  std::string typed;
  std::size_t offset;
  Bytes stored;  // none: the count stays
};

TEST(EmpireCountEditors, EachRowEditsItsCountAndPostsTheEditorsNotice) {
  // Rows do not map to ascending offsets: territory rows 1 to 6 land at 215, 223, 219, 235, 227
  // and 231. "$10" is read as hex and stored as 16. The empty line, "12x" and 3000000000 (beyond a
  // signed 32-bit long) store nothing.
  const CountCase cases[] = {
      {"territory A", kTerritory, 1, "71", 215, Long(71)},
      {"territory B, second row", kTerritory, 2, "72", 223, Long(72)},
      {"territory C, third row", kTerritory, 3, "73", 219, Long(73)},
      {"territory D", kTerritory, 4, "74", 235, Long(74)},
      {"territory E", kTerritory, 5, "75", 227, Long(75)},
      {"territory F", kTerritory, 6, "-76", 231, Long(-76)},
      {"territory, empty line", kTerritory, 1, "", 215, {}},
      {"weak forces: -5 is stored", kMilitary, 1, "-5", 66, Long(-5)},
      {"offensive forces", kMilitary, 2, "$10", 74, Long(16)},
      {"defensive forces", kMilitary, 3, "3000000000", 70, {}},
      {"strong forces, fourth row", kMilitary, 4, "999", 208, Long(999)},
      {"transports", kMilitary, 5, "7", 78, Long(7)},
      {"military, invalid line", kMilitary, 2, "12x", 74, {}},
  };
  // Each case builds its own GameRun, so no edit carries over into the next case's files.
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameRun run;
    // Row + 1 skips the editor's Done line. Because the path has two items, EditSlotAAndQuit
    // presses Done once inside the editor before leaving the edit screen.
    run.EditSlotAAndQuit({c.editor, c.row + 1}, c.typed);

    Bytes expected = run.empires;
    Put(expected, Slot('A') + c.offset, c.stored);
    EXPECT_EQ(run.File("EMPIRES.QN"), expected);
    // The notice is expected even for the empty, invalid and out-of-range lines, so the editor
    // posts it whether or not a count was stored.
    const char* notice = c.editor == kMilitary ? "Military Power" : "Territory";
    // ResetSlotIds has slot A in use with id 0 and every other slot -1. An edit must not change
    // the ids the notice records.
    EXPECT_EQ(run.File("MESSAGES.QN"), NoticeRecord(Notice(notice, "The First Colony"), ResetSlotIds()));
  }
}

// The values window and the menu of each editor, as pictures: the names from the names
// record, the counts from the count column on.
TEST(EmpireCountEditors, ScreensShowTheNamesOfTheNamesRecordAndTheCounts) {
  struct Case {
    int editor;
    const char* title;
    const char* values;
    const char* valueColours;  // of the first row
    const char* menu;
  };
  const Case cases[] = {
      {kMilitary, "Edit Military", R"(
┌───────────────────Edit Military───────────────────┐
│Soldiers:          2500                            │
│Warbirds:          500                             │
│Satellites:        100                             │
│KV Elite Forces:   250                             │
│Starships:         15                              │
│                                                   │
│                                                   │
)",
       "lllllllllllllllllllvvvvvvvvvvvvvvllllllllllllllllll", R"(
Done
Soldiers
Warbirds
Satellites
KV Elite Forces
Starships


)"},
      {kTerritory, "Edit Territory", R"(
┌──────────────────Edit Territory───────────────────┐
│Markets:           15                              │
│Mines:             15                              │
│Tourist Sites:     15                              │
│Industries:        3                               │
│Cities:            5                               │
│Farms:             5                               │
│                                                   │
)",
       "lllllllllllllllllllvvvvvvvvvvvvllllllllllllllllllll", R"(
Done
Markets
Mines
Tourist Sites
Industries
Cities
Farms

)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    GameRun run;
    Put(run.names, 1935, Counted("Starships"));  // the transport name, which no editor offers
    // The constructor already wrote the files, so the patched names record must be written again
    // before the run.
    run.WriteGame();
    run.OpenEditor();
    run.PickEntry(1);
    run.Item(c.editor);
    // Running until the key script is exhausted leaves the screen as it stands with the editor
    // just opened.
    run.RunToScreen();
    const uint8_t* p = run.Screen();
    // The compared area is the frame's title line plus seven rows. The blank rows below the counts
    // must stay empty.
    const Region values = WithFrame(ValuesWindow(c.title));
    EXPECT_PICTURE(PageShows(p, c.title, {values.left, values.top, values.right, values.top + 7}, c.values));
    // Only the first row's colours are checked: 0x57 for label cells and 0x5E for value cells.
    EXPECT_PICTURE(PageShowsColours(p, c.title, RowOf(Inside(ValuesWindow(c.title)), 1), {{'l', 0x57}, {'v', 0x5E}},
                                 c.valueColours));
    const Region menu = Inside(kItemMenu);
    // The editor's own menu begins with Done, followed by one line per count name, then blank
    // lines.
    EXPECT_PICTURE(PageShows(p, "the item menu", {menu.left, menu.top, menu.right, menu.top + 7}, c.menu));
  }
}

// The military editor is left with Done and the territory editor with Escape. Neither path writes
// MESSAGES.QN or changes EMPIRES.QN.
TEST_F(EmpireEditorTest, DoneAndEscapeInTheCountEditorsPostNothing) {
  OpenEditor();
  PickEntry(1);
  Item(kMilitary);
  Item(1);
  Item(kTerritory);
  term.Press(keys::Escape);
  DoneEndAndQuit();
  RunToQuit();
  EXPECT_FALSE(Exists("MESSAGES.QN"));
  EXPECT_EQ(File("EMPIRES.QN"), empires);
}

// A report of the given owner, its lines and stamp filled with a pattern.
Bytes Report(int32_t owner, uint8_t fill) {
  // The owner id goes in the first four bytes. Every byte from 4 onwards is first set to fill.
  Bytes r(kReportSize, fill);
  Put(r, 0, Long(owner));
  // The byte at 4 + 121 × n for n = 0 to 9 (4, 125, ..., 1093) is set to 5.
  for (std::size_t n = 0; n < 10; ++n) r[4 + 121 * n] = 5;
  return r;
}

// A slot after a deletion, with the default settings: 5 turns, 2 attacks, 10 coverts.
Bytes SlotAfterDeletion(const Bytes& empires, char slot) {
  // The turn, attack and covert counts match the NewEmpiresFile(5, 2, 10) that GameRun starts
  // from. The rest of the expectation comes from the slot's bytes before the deletion.
  return EmptySlot(At(empires, Slot(slot), kEmpireSize), 5, 2, 10);
}

TEST(EmpireDeletion, OnlyYDeletesAndEnterAnswersNo) {
  struct Case {
    const char* what;
    std::vector<Key> answer;
    bool deleted;
  };
  // Only Y or y deletes, and Enter or n declines. Keys such as X, Escape and F1 are skipped while
  // the question waits.
  const Case cases[] = {
      {"Y", {keys::Char('Y')}, true},
      {"lower-case y", {keys::Char('y')}, true},
      {"X, Escape and F1 are ignored, then Y", {keys::Char('X'), keys::Escape, keys::F(1), keys::Char('Y')}, true},
      {"Enter answers N", {keys::Enter}, false},
      {"X and Escape are ignored, then n", {keys::Char('X'), keys::Escape, keys::Char('n')}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameRun run;
    // The computer empire with game-owned bytes that the reset must overwrite.
    std::fill_n(run.empires.begin() + 90, 104, 0x33);
    std::fill_n(run.empires.begin() + 309, 25, 0x01);
    std::fill_n(run.empires.begin() + 334, 800, 'x');
    // The patched bytes replace the files the constructor wrote.
    run.WriteGame();
    // There are four reports, with owners 0, 5, 0 and -1 and a distinct fill each. Blanking the
    // wrong one changes a different stretch of REPORTS.QN.
    const Bytes reports = [] {
      Bytes all;
      for (const Bytes& r : {Report(0, 0x41), Report(5, 0x42), Report(0, 0x43), Report(-1, 0x44)})
        all.insert(all.end(), r.begin(), r.end());
      return all;
    }();
    WriteBytes(run.dir / "REPORTS.QN", reports);

    run.OpenEditor();
    run.PickEntry(1);
    run.Item(kDelete);
    // The answer keys are pressed right after the Delete item, while the question is on screen.
    for (const Key& k : c.answer) run.term.Press(k);
    run.Item(1);
    run.term.Press(keys::Enter);  // "Select Empire"
    // After a deletion no Escape is pressed. RunToQuit checks that every key was used, so a stray
    // key in either branch fails the run.
    if (!c.deleted) run.term.Press(keys::Escape);  // slot A is still listed
    run.EndProgram();
    run.Quit();
    run.RunToQuit();
    EXPECT_FALSE(run.Exists("MESSAGES.QN"));  // no notice for a deletion

    Bytes expectedEmpires = run.empires;
    Bytes expectedReports = reports;
    // Only the two reports owned by 0 (slot A's id), at indices 0 and 2, are blanked. The reports
    // owned by 5 and -1 keep their bytes.
    if (c.deleted) {
      Put(expectedEmpires, Slot('A'), SlotAfterDeletion(run.empires, 'A'));
      Put(expectedReports, 0, BlankedReport(Report(0, 0x41)));
      Put(expectedReports, 2 * kReportSize, BlankedReport(Report(0, 0x43)));
    }
    EXPECT_EQ(run.File("EMPIRES.QN"), expectedEmpires);
    EXPECT_EQ(run.File("REPORTS.QN"), expectedReports);
  }
}

TEST_F(EmpireEditorTest, AfterADeletionTheScreenGoesOnWithTheEmptyRecord) {
  // A player id beyond 16 bits: the reports of its low 16 bits (5) are blanked.
  PutInUse('C', 65536 + 5, "Carol", "Cathay");
  WriteGame();
  // The first report's owner is 5 and the second's is 65541, and 65541 & 0xFFFF = 5. Only the
  // report whose owner equals 5 is expected blanked.
  Bytes reports = Report(5, 0x45);
  const Bytes other = Report(65536 + 5, 0x46);
  reports.insert(reports.end(), other.begin(), other.end());
  WriteBytes(dir / "REPORTS.QN", reports);

  OpenEditor();
  // With A and C in use, C is the second entry of the list.
  PickEntry(2);
  Item(kDelete);
  term.Press(keys::Char('Y'));
  // The edit screen stays open after the deletion. Score (item 4) set to 42 lands at offset 305 of
  // the emptied slot.
  Item(4);
  Line("42");
  DoneEndAndQuit();
  RunToQuit();

  Bytes slotC = SlotAfterDeletion(empires, 'C');
  Put(slotC, 305, Long(42));
  Bytes expected = empires;
  Put(expected, Slot('C'), slotC);
  EXPECT_EQ(File("EMPIRES.QN"), expected);
  Bytes expectedReports = reports;
  Put(expectedReports, 0, BlankedReport(Report(5, 0x45)));
  EXPECT_EQ(File("REPORTS.QN"), expectedReports);
  // The notice names the empty empire and counts slot C as empty.
  EXPECT_EQ(File("MESSAGES.QN"), NoticeRecord(Notice("Score", ""), ResetSlotIds()));
}

}  // namespace
}  // namespace qn

// "Reset Quenlor 6" from the main menu: the question, the settings editor and the files
// of a new game, checked byte for byte against files built from the record layouts.
#include <gtest/gtest.h>

#include <cerrno>

#include "game_files.h"
#include "program_test_support.h"
#include "config/game_reset.h"
#include "screen_pictures.h"

namespace qn {
namespace {

using namespace testing_support;
namespace ex = expected;

// An old game in the directory: every file the reset deals with, none of them as a new
// game has it.
std::map<std::string, Bytes> OldGame() {
  Bytes names = ex::DefaultNamesFile();
  ex::Fill(names, 0, 1283, 0x5A);  // the game's reserved block
  ex::Put16(names, ex::names::kTurnsPerDay, 9);
  Bytes empires = ex::NewEmpiresFile(9, 2, 10);
  ex::Put32(empires, 1134 + 62, 7);  // a player in slot B
  return {{"QN6REG.DAT", names},         {"EMPIRES.QN", empires},           {"GAMESET.QN", ex::NewGamesetFile(77)},
          {"EVENTS.QN", Bytes(285 * 3, 1)}, {"EVENTS2.QN", Bytes(100, 2)},  {"MESSAGES.QN", Bytes(1731 * 2, 3)},
          {"REPORTS.QN", Bytes(1220, 4)}};
}

void PutFiles(const ProgramRun& run, const std::map<std::string, Bytes>& files) {
  for (const auto& [name, bytes] : files) WriteBytes(run.dir / name, bytes);
}

TEST(GameReset, AResetInAnEmptyDirectoryWritesANewGameWithTheEditedSettings) {
  ProgramRun run;
  HeadlessTerminal& t = run.term;
  Pick(t, kReset);
  t.Press(keys::Char('y'));
  Pick(t, kTurns), Line(t, "20");
  Pick(t, kAttacks), Line(t, "3");
  Pick(t, kCoverts), Line(t, "11");
  Pick(t, kMarketLand), Line(t, "2000");
  Pick(t, kLandCreation), Line(t, "7");
  // A name changed in the names editor and left with ABORT! is still saved by the reset.
  Pick(t, kEditStrings), Pick(t, 2), Line(t, "First Bank"), Pick(t, 18);
  Pick(t, kSaveAndQuit);
  Pick(t, kQuit);
  ASSERT_EQ(run.Run(), 0);

  const ex::NewGameSettings edited{20, 3, 11, 2000, 7};
  Bytes names = ex::NamesFileWith(edited);
  ex::PutCounted(names, ex::names::kBank, "First Bank");
  EXPECT_EQ(run.Files(), ex::NewGameFiles(edited, names));  // MESSAGES.QN, REPORTS.QN, EVENTS2.QN absent
  EXPECT_EQ(run.m.heap.blocksInUse(), 0u);
}

TEST(GameReset, AResetOverAnOldGameStartsFromItsNamesFileAndRemovesItsEventsMessagesAndReports) {
  ProgramRun run;
  PutFiles(run, OldGame());
  Pick(run.term, kReset);
  run.term.Press(keys::Char('Y'));
  Pick(run.term, kSaveAndQuit);
  Pick(run.term, kQuit);
  ASSERT_EQ(run.Run(), 0);

  const std::map<std::string, Bytes> expected = {{"QN6REG.DAT", OldGame()["QN6REG.DAT"]},
                                                 {"EMPIRES.QN", ex::NewEmpiresFile(9, 2, 10)},
                                                 {"GAMESET.QN", ex::NewGamesetFile(1000)},
                                                 {"EVENTS.QN", ex::NewEventsFile(5)}};
  EXPECT_EQ(run.Files(), expected);
}

// With backups kept, the old game goes into one before the reset changes anything, and
// the status line says where it went.
TEST(GameReset, AResetKeepsTheOldGameInABackupAndSaysWhere) {
  ProgramRun run;
  run.app.game.backupsToKeep = 7;
  PutFiles(run, OldGame());
  Pick(run.term, kReset);
  run.term.Press(keys::Char('Y'));
  Pick(run.term, kSaveAndQuit);
  run.RunUntilWaiting();
  EXPECT_EQ(run.Row(25), " The old game is in BACKUPS/19960301-060000" + std::string(80 - 43, ' '));
  for (const auto& [name, bytes] : OldGame())
    EXPECT_EQ(ReadBytes(run.dir / "BACKUPS" / "19960301-060000" / name), bytes) << name;
}

TEST(GameReset, TheQuestionWaitsForYOrNAndEchoesNothingElse) {
  ProgramRun run;
  Pick(run.term, kReset);
  run.term.Press({keys::Char('x'), keys::Enter, keys::Escape, keys::Up, keys::F(1), keys::Char(' ')});
  run.RunUntilWaiting();
  EXPECT_PICTURE(PageShows(run.screen(), kResetQuestionPicture));
  // The cursor waits after the question.
  EXPECT_EQ(run.term.lastFrame().cursorCol, kResetWindow.left + static_cast<int>(std::string_view("Reset Quenlor 6? [y/N]").size()));
  EXPECT_EQ(run.term.lastFrame().cursorRow, kResetWindow.top);
}

// The answer is echoed in upper case and the names file read again: a read that fails
// there shows the error report over the reset window, where the answer stands.
TEST(GameReset, YesIsEchoedInUpperCaseAndTheNamesFileIsReadAgain) {
  ProgramRun run;
  run.app.game.files.inject = FailNth(FileOp::Read, "QN6REG.DAT", 2, EIO);
  Pick(run.term, kReset);
  run.term.Press(keys::Char('y'));
  run.term.Later();
  run.term.Press(keys::Enter);  // dismisses the report
  EXPECT_EQ(run.Run(), 255);
  EXPECT_NE(run.Row(kResetWindow.top).find("Reset Quenlor 6? [y/N]Y"), std::string::npos);
  EXPECT_EQ(run.ReportLine(2), "Error code=100.");
}

// Unsaved changes in memory are dropped: the settings editor shows the file's values.
TEST(GameReset, TheSettingsEditorStartsFromTheFileNotFromUnsavedChanges) {
  ProgramRun run;
  Pick(run.term, kNamesEditor), Pick(run.term, 2), Line(run.term, "Changed Bank"), Pick(run.term, 18);
  Pick(run.term, kReset);
  run.term.Press(keys::Char('y'));
  run.RunUntilWaiting();
  EXPECT_NE(run.Row(kResetWindow.top + 5).find(": The Inter-Planetary Bank"), std::string::npos);  // the bank's row
}

TEST(GameReset, LeavingWithoutAResetChangesNoFile) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
  };
  const auto pick = [](int item) {
    std::vector<Key> k{keys::Home};
    for (int i = 1; i < item; ++i) k.push_back(keys::Down);
    k.push_back(keys::Enter);
    return k;
  };
  const auto join = [](std::initializer_list<std::vector<Key>> parts) {
    std::vector<Key> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const std::vector<Key> twenty = {keys::Char('2'), keys::Char('0'), keys::Enter};
  const Case cases[] = {
      {"n", {keys::Char('n')}},
      {"N", {keys::Char('N')}},
      {"ABORT! after an edit", join({{keys::Char('y')}, pick(kTurns), twenty, pick(kAbort)})},
      {"ABORT! in both editors after edits",
       join({{keys::Char('y')}, pick(kTurns), twenty, pick(kEditStrings), pick(3), {keys::Char('Z'), keys::Enter},
             pick(18), pick(kAbort)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun run;
    PutFiles(run, OldGame());
    Pick(run.term, kReset);
    for (const Key& k : c.keys) run.term.Press(k);
    Pick(run.term, kQuit);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.Files(), OldGame());
    EXPECT_EQ(run.term.keysLeft(), 0u);
  }
}

// A reset that cannot be completed stops before anything of the old game is erased or
// replaced: the error report, exit code 255, every old file as it was.
TEST(GameReset, AResetThatFailsLeavesTheOldGameWhole) {
  struct Case {
    const char* what;
    bool fullDisk;
    const char* codeLine;
  };
  for (const Case& c : {Case{"read-only EMPIRES.QN", false, "Error code=5."},
                        Case{"full disk, no old events, messages or reports to erase", true, "Error code=101."}}) {
    SCOPED_TRACE(c.what);
    ProgramRun run;
    SmallFileSystem disk(run.dir.path(), 256 * 1024);
    if (c.fullDisk && !disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    auto old = OldGame();
    if (c.fullDisk) {
      // Every file but the new EVENTS.QN can be rewritten where it is; that one finds
      // no room, even once the reset has erased what it erases anyway.
      for (const char* erased : {"EVENTS.QN", "EVENTS2.QN", "MESSAGES.QN", "REPORTS.QN"}) old.erase(erased);
      PutFiles(run, old);
      disk.LeaveFree(0);
    } else {
      PutFiles(run, old);
      MakeReadOnly(run.dir / "EMPIRES.QN");
    }
    auto before = run.Files();
    before.erase("FILLER");

    Pick(run.term, kReset);
    run.term.Press(keys::Char('y'));
    Pick(run.term, kTurns), Line(run.term, "20");
    Pick(run.term, kSaveAndQuit);
    run.term.Later();
    run.term.Press(keys::Enter);  // dismisses the report
    EXPECT_EQ(run.Run(), 255);
    EXPECT_EQ(run.ReportLine(2), c.codeLine);
    auto after = run.Files();
    after.erase("FILLER");
    EXPECT_EQ(after, before);  // nothing erased, nothing replaced, nothing left beside
    EXPECT_EQ(run.app.kit.TopWindow, nullptr);
  }
}

// A full disk with room for the new EMPIRES.QN only: the reset erases the old events,
// messages and reports first, and the new game is complete.
TEST(GameReset, AResetOnAFullDiskErasesTheOldGameFirst) {
  ProgramRun run;
  SmallFileSystem disk(run.dir.path(), 256 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  auto old = OldGame();
  old["MESSAGES.QN"] = Bytes(1731 * 10, 3);
  PutFiles(run, old);
  disk.LeaveFree(30 * 1024);
  Pick(run.term, kReset);
  run.term.Press(keys::Char('y'));
  Pick(run.term, kSaveAndQuit);
  Pick(run.term, kQuit);
  ASSERT_EQ(run.Run(), 0);
  auto files = run.Files();
  files.erase("FILLER");
  const ex::NewGameSettings settings{9, 2, 10, 1000, 5};
  Bytes names = old.at("QN6REG.DAT");
  EXPECT_EQ(files, ex::NewGameFiles(settings, names));
}

}  // namespace
}  // namespace qn

// The empire editor from the main menu: loading and saving, the empire list, what a
// signal does to the edits, and data files the game may have left in any state.
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "data/game_data.h"
#include "empire/empire_editor.h"
#include "empire_test_support.h"
#include "platform/snapshot.h"

namespace qn {
namespace {

using namespace empire_testing;

TEST_F(EmpireEditorTest, TheListShowsTheSlotsInUseAndTheSecondEntryEditsSlotC) {
  PutInUse('C', 3, "Carol", "Cathay");
  PutInUse('D', 4, "Dave", "Dunmore");
  // Names do not make a slot in use; only a player id of 0 or more does.
  Put(empires, Slot('B') + 0, Counted("Bob"));
  Put(empires, Slot('E') + 62, Long(-2));
  WriteGame();

  OpenEditor();
  term.Press(keys::Escape);  // the editor menu shows again
  term.Press(keys::Enter);
  term.Press(keys::Escape);  // back from the list, nothing edited
  PickEntry(2);
  term.Press(keys::Escape);  // ends the edit screen like "Done"
  PickEntry(2);
  Item(4);
  Line("42");
  DoneEndAndQuit();
  RunToQuit();

  Bytes expected = empires;
  Put(expected, Slot('C') + 305, Long(42));
  EXPECT_EQ(File("EMPIRES.QN"), expected);
  // One notice: none for Escape or "Done".
  std::array<int32_t, 25> ids = ResetSlotIds();
  ids[2] = 3;
  ids[3] = 4;
  ids[4] = -2;
  EXPECT_EQ(File("MESSAGES.QN"), NoticeRecord(Notice("Score", "Cathay"), ids));
  EXPECT_EQ(app.kit.TopWindow, nullptr);
  EXPECT_EQ(m.heap.blocksInUse(), 0u);
}

TEST_F(EmpireEditorTest, EmpireListScreen) {
  PutInUse('C', 3, "Carol", "Cathay");
  PutInUse('D', 4, "Dave", "Dunmore");
  WriteGame();
  OpenEditor();
  term.Press(keys::Enter);
  RunToScreen();
  const uint8_t* p = Screen();
  // The editor window beneath, its menu closed, and the list in its magenta window: the
  // one test of where they stand.
  EXPECT_PICTURE(PageShows(p, "the empire list", kWholeScreen, R"(
╔════════════Empire Editor═════════════╗System═══════════════════════╗
║                                      ║                             ║
║                                      ║                             ║
║                                ┌──────────────Select Empire──────────────┐
║                                │A-$COMPUTER$-The First Colony            │
║                                │C-Carol-Cathay                           │
║                                │D-Dave-Dunmore                           │
║                                │                                         │
║                                │                                         │
║                                │                                         │
║                                │                                         │
║                                │                                         │
║                                │                                         │
║                                │                                         │
║                                │                                         │
║                                └─────────────────────────────────────────┘
║                                      ║                             ║
║                                      ║                             ║
║                                      ║                             ║
║                                      ║                             ║
╚══════════════════════════════════════╝═════════════════════════════╝




)"));
  // i: the title and the items, b: the bar, w: the window's own text colour.
  EXPECT_PICTURE(PageShowsColours(p, "the empire list", WithFrame(kEmpireList),
                               {{'f', 0x5D}, {'i', 0x5F}, {'w', 0x57}, {'b', 0x70}}, R"(
fffffffffffffffiiiiiiiiiiiiifffffffffffffff
fbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbf
fiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiif
fiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiif
fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf
fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf
fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf
fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf
fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf
fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf
fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf
fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf
fffffffffffffffffffffffffffffffffffffffffff
)"));
  EXPECT_PICTURE(PageShowsColours(p, "the editor window", {1, 1, 3, 2}, {{'f', 0x4C}, {'w', 0x47}}, R"(
fff
fww
)"));
}

TEST_F(EmpireEditorTest, EndProgramRewritesBothFilesInOrderWithNothingChanged) {
  std::vector<std::string> created;
  std::string loadingLine;
  std::string loadingAttrs;
  app.game.files.inject = [&](FileOp op, std::string_view name) {
    if (op == FileOp::Create) created.emplace_back(name);
    if (op == FileOp::Open && name == "GAMESET.QN") {
      loadingLine = RowText(m.video.Page(0), kLoadingRow, 1, 25);
      loadingAttrs = RowAttrs(m.video.Page(0), kLoadingRow, 1, 80);
    }
    return 0;
  };
  OpenEditor();
  // The editor menu, ready for a look, then "End Program".
  EndProgram();
  Quit();
  ASSERT_EQ(RunToEnd(), 0);
  EXPECT_EQ(loadingLine, " ■ Loading Empire Info ■ ");
  std::string red;
  for (int i = 0; i < 80; ++i) red += "74";
  EXPECT_EQ(loadingAttrs, red);
  EXPECT_EQ(created, (std::vector<std::string>{"EMPIRES.QN", "GAMESET.QN", "QNCHANGE.JNL"}));
  EXPECT_EQ(File("EMPIRES.QN"), empires);
  EXPECT_EQ(File("GAMESET.QN"), settings);
  EXPECT_FALSE(Exists("MESSAGES.QN"));
}

TEST_F(EmpireEditorTest, EditorMenuScreen) {
  OpenEditor();
  RunToScreen();
  const uint8_t* p = Screen();
  // The loading line is gone from the status line.
  EXPECT_PICTURE(PageShows(p, "the editor's menu", kWholeScreen, R"(
╔════════════Empire Editor═════════════╗System═══════════════════════╗
║                                      ║                  ╔═════Main Menu═════╗
║                                      ║                  ║Select Empire      ║
║                                      ║                  ║End Program        ║
║                                      ║                  ║                   ║
║                                      ║                  ╚═══════════════════╝
║                                      ║                             ║
║                                      ║                             ║
║                                      ║                             ║
║                                      ║                             ║
║                                      ║                             ║
║                                      ║                             ║
║                                      ║                             ║
║                                      ║                             ║
║                                      ║                             ║
║                                      ║                             ║
║                                      ║                             ║
║                                      ║                             ║
║                                      ║                             ║
║                                      ║                             ║
╚══════════════════════════════════════╝═════════════════════════════╝




)"));
  EXPECT_PICTURE(PageShowsColours(p, "the editor's menu", WithFrame(kEditorMenu),
                               {{'f', 0x19}, {'i', 0x1F}, {'b', 0x70}}, R"(
ffffffiiiiiiiiiffffff
fbbbbbbbbbbbbbbbbbbbf
fiiiiiiiiiiiiiiiiiiif
f???????????????????f
fffffffffffffffffffff
)"));
  EXPECT_EQ(AttrAt(p, 1, kLoadingRow), 0x78);
}

TEST(EmpireEditorStops, AMissingDataFileStopsWithItsMessageInTheLog) {
  struct Case {
    const char* missing;
    const char* logLine;
  };
  const Case cases[] = {
      {"GAMESET.QN", "GAMESET.QN missing!!  *FATAL ERROR* Run QNUTILS and Reset\r\n"},
      {"EMPIRES.QN", "EMPIRES.QN missing!!  *FATAL ERROR*  Run QNUTILS and Reset\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    GameRun run;
    std::filesystem::remove(run.dir / c.missing);
    run.OpenEditor();
    EXPECT_EQ(run.RunToEnd(), kMissingFileExitCode);
    EXPECT_EQ(run.term.keysLeft(), 0u);
    const Bytes log = run.File("ERRORS.LOG");
    EXPECT_EQ(std::string(log.begin(), log.end()), c.logLine);
    EXPECT_EQ(run.app.kit.TopWindow, nullptr);
    EXPECT_TRUE(run.m.runtime.endNote.starts_with(std::string(c.missing) + " is missing")) << run.m.runtime.endNote;
    // Nothing is saved on the way out.
    EXPECT_FALSE(run.Exists(c.missing));
    const bool settingsMissing = std::string(c.missing) == "GAMESET.QN";
    EXPECT_EQ(run.File(settingsMissing ? "EMPIRES.QN" : "GAMESET.QN"), settingsMissing ? run.empires : run.settings);
  }
}

// Every edit is saved only at "End Program", and announced with the save: a hang-up or
// SIGTERM saves first, Ctrl-C leaves the files as they were and tells the players
// nothing. Outside the editor nothing is saved.
TEST(EmpireEditorSignals, HangUpAndTerminationSaveTheEditsInterruptDoesNot) {
  struct Case {
    const char* what;
    int signal;
    bool inEditor;
    bool saved;
  };
  const Case cases[] = {
      {"hang-up during an edit", SIGHUP, true, true},
      {"SIGTERM during an edit", SIGTERM, true, true},
      {"Ctrl-C during an edit", SIGINT, true, false},
      {"hang-up in the main menu", SIGHUP, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameRun run;
    Put(run.settings, 4, Long(-5));  // a negative market land: the load makes it 0
    run.WriteGame();
    if (c.inEditor) {
      run.OpenEditor();
      run.PickEntry(1);
      run.Item(4);
      run.Line("42");
      run.Item(7);  // the tax rate prompt waits for its line
    }
    run.term.Signal(c.signal);
    EXPECT_EQ(run.RunToEnd(), 128 + c.signal);
    EXPECT_EQ(run.term.keysLeft(), 0u);
    EXPECT_EQ(run.app.kit.TopWindow, nullptr);

    Bytes empires = run.empires;
    Bytes settings = run.settings;
    if (c.saved) {
      Put(empires, Slot('A') + 305, Long(42));
      Put(settings, 4, Long(0));
    }
    EXPECT_EQ(run.File("EMPIRES.QN"), empires);
    EXPECT_EQ(run.File("GAMESET.QN"), settings);
    // The notice goes out with the save alone: no player reads of an edit never made.
    EXPECT_EQ(run.Exists("MESSAGES.QN"), c.saved);
  }
}

// Deterministic noise for data files in any state.
void FillNoise(Bytes& bytes, uint32_t state) {
  for (uint8_t& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 16);
  }
}

TEST_F(EmpireEditorTest, AllSlotsInUseWithWildValuesAreListedShownAndEdited) {
  FillNoise(empires, 7);
  FillNoise(settings, 11);
  Put(settings, 4, Long(-1));  // the one repair a load makes
  for (char slot = 'A'; slot <= 'Y'; ++slot) {
    Put(empires, Slot(slot) + 62, Long((slot - 'A') * 40000));  // 0 and up: in use
    empires[Slot(slot) + 0] = 255;                              // length bytes past the capacity
    empires[Slot(slot) + 31] = 200;
  }
  // Control bytes in the names of slot A.
  Put(empires, Slot('A') + 0, Counted(std::string("\x0A\x0D\x08\x07\x00\x1A\x0B\x09", 8)));
  Put(empires, Slot('A') + 31, Counted(std::string("\x0D\x0A\x0A", 3)));
  Put(names, 1966, Bytes{255});  // the covert agent name too
  WriteGame();

  OpenEditor();
  term.Press(keys::Enter);
  term.Press({keys::End, keys::Enter});  // the last entry: slot Y
  Item(15);
  Item(1);
  Item(16);
  Item(1);
  Item(4);
  Line("1");
  Item(12);
  Line("");
  Item(1);
  PickEntry(1);  // slot A and its control bytes
  Item(1);
  EndProgram();
  Quit();
  RunToQuit();

  Bytes expectedEmpires = empires;
  Put(expectedEmpires, Slot('Y') + 305, Long(1));
  EXPECT_EQ(File("EMPIRES.QN"), expectedEmpires);
  Bytes expectedSettings = settings;
  Put(expectedSettings, 4, Long(0));
  EXPECT_EQ(File("GAMESET.QN"), expectedSettings);

  // The names read as their 30 characters.
  const std::string nameY(empires.begin() + static_cast<std::ptrdiff_t>(Slot('Y') + 32),
                          empires.begin() + static_cast<std::ptrdiff_t>(Slot('Y') + 62));
  const std::string covert(names.begin() + 1967, names.begin() + 1997);
  std::array<int32_t, 25> ids{};
  for (int i = 0; i < 25; ++i) ids[static_cast<std::size_t>(i)] = i * 40000;
  const Bytes messages = File("MESSAGES.QN");
  ASSERT_EQ(messages.size(), 2 * kMessageSize);
  EXPECT_EQ(MessageAt(messages, 0), NoticeRecord(Notice("Score", nameY), ids));
  EXPECT_EQ(MessageAt(messages, 1), NoticeRecord(Notice(covert, nameY), ids));
}

TEST_F(EmpireEditorTest, NoSlotInUseOpensTheListWithoutReadingAKey) {
  for (char slot = 'A'; slot <= 'Y'; ++slot) {
    Put(empires, Slot(slot) + 62, Long(slot == 'A' ? INT32_MIN : -1 - (slot - 'A')));
    Put(empires, Slot(slot) + 0, Counted("Ghost"));
  }
  WriteGame();
  OpenEditor();
  term.Press(keys::Enter);  // "Select Empire": the list opens and closes at once
  EndProgram();
  Quit();
  RunToQuit();
  EXPECT_EQ(File("EMPIRES.QN"), empires);
  EXPECT_EQ(File("GAMESET.QN"), settings);
  EXPECT_FALSE(Exists("MESSAGES.QN"));
}

}  // namespace
}  // namespace qn

namespace qn {
namespace {

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The players read of an edit, and the change log records it with the value before and
// after, only with the save that makes it true. A save that the full disk refuses names
// the empires whose edits were lost (in the stop message, ERRORS.LOG and the change log)
// and posts none of their notices.
TEST(EmpireEditorSave, NoticesAndLogGoInWithTheSaveAndAFailedSaveNamesTheLostEdits) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "a full disk at the save" : "a save that works");
    GameRun run;
    run.PutInUse('B', 7, "Ann", "Red\x01Star");  // a control byte in a name
    run.WriteGame();
    if (full) {
      run.app.game.files.inject = [](FileOp op, std::string_view name) {
        return op == FileOp::Write && name == "EMPIRES.QN" ? ENOSPC : 0;
      };
    }
    run.OpenEditor();
    run.PickEntry(2);  // slot B
    run.Item(4);       // the score
    run.Line("42");
    run.Item(3);  // the empire's name
    run.Line("Blue");
    run.Item(1);
    run.EndProgram();
    if (full) {
      run.term.Later();  // the error report, which drops keys typed ahead, waits for one
      run.term.Press(keys::Enter);
    } else {
      run.Quit();
    }
    int code = -1;
    ASSERT_NO_THROW(code = run.RunToEnd());

    const std::string log = Text(run.File("CHANGES.LOG"));
    if (!full) {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(run.File("MESSAGES.QN").size(), 2u * 1731);  // the two notices
      EXPECT_NE(log.find(" empire editor: B \"Red\\x01Star\" score: 0 -> 42\n"), std::string::npos) << log;
      EXPECT_NE(log.find(" empire editor: B \"Red\\x01Star\" empire_name: \"Red\\x01Star\" -> \"Blue\"\n"),
                std::string::npos)
          << log;
      EXPECT_FALSE(run.Exists("ERRORS.LOG"));
    } else {
      EXPECT_EQ(code, 255);
      EXPECT_FALSE(run.Exists("MESSAGES.QN"));  // no player reads of the lost edits
      EXPECT_EQ(run.File("EMPIRES.QN"), run.empires);
      EXPECT_EQ(run.m.runtime.endNote,
                "run-time error 101 (Disk write error.) on EMPIRES.QN: the edits of B \"Red\\x01Star\" were not saved");
      EXPECT_EQ(Text(run.File("ERRORS.LOG")),
                "Save failed (error 101)!!  Edits NOT saved, tell the players of: B \"Red\\x01Star\"\r\n");
      EXPECT_NE(log.find(" empire editor: save failed (error 101); the edits of B \"Red\\x01Star\" were not saved\n"),
                std::string::npos)
          << log;
      EXPECT_EQ(log.find("score"), std::string::npos) << log;
    }
  }
}

}  // namespace
}  // namespace qn

// SIGHUP, SIGTERM and SIGINT sent to the real program in tmux at every stage of a
// session: in the main menu, in a prompt of each editor, and racing the save at "End
// Program". Each ends QNUTILS through its normal end with exit code 128 + the signal and
// the terminal given back; no file is damaged; in the empire editor a hang-up or SIGTERM
// saves the edits as "End Program" would, and SIGINT leaves the files as they were (only
// the notices already posted remain). And the line itself dropping in the empire editor.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game_files.h"
#include "pane.h"
#include "empire/edit_screen.h"
#include "empire/empire_screen.h"
#include "shell/main_menu.h"
#include "tmux_session.h"

namespace qn::e2e {
namespace {

using namespace expected;

Bytes FileBytes(const std::string& dir, const std::string& name) {
  const std::string text = ReadFile(dir + "/" + name);
  return Bytes(text.begin(), text.end());
}

// The game the sysop opens: as a reset leaves it.
const Bytes kNames = DefaultNamesFile();
const Bytes kEmpires = NewEmpiresFile(5, 2, 10);
const Bytes kGameset = NewGamesetFile(1000);

void WriteGame(const std::string& dir) {
  for (const auto& [name, bytes] : {std::pair<const char*, const Bytes&>{"QN6REG.DAT", kNames},
                                    {"EMPIRES.QN", kEmpires},
                                    {"GAMESET.QN", kGameset}}) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

// The score of the computer empire edited to 42, and its notice.
Bytes EditedEmpires() {
  Bytes b = kEmpires;
  Put(b, 305, Long(42));
  return b;
}
Bytes ScoreNotice() {
  std::array<int32_t, 25> ids{};
  ids.fill(-1);
  ids[0] = 0;
  return NoticeRecord(Notice("Score", "The First Colony"), ids);
}

bool MainMenuShown(TmuxSession& t) {
  return TextHas(t, "Quenlor Full-Editor") && PcAttrAt(t.Cells(), kMainMenu.left, kMainMenu.top) == 0x70;
}

// Fatal: call it, and what calls it, inside ASSERT_NO_FATAL_FAILURE.
void WaitFor(TmuxSession& t, std::string_view what, const std::function<bool()>& done) { ASSERT_TRUE(t.WaitFor(what, done)); }

// From the main menu into the empire editor, slot A, its score edited to 42.
void EditScore(TmuxSession& t) {
  t.SendKeys("Down Down Enter");
  WaitFor(t, "the text \"" "Select Empire" "\"", [&] { return TextHas(t, "Select Empire"); });
  t.SendKeys("Enter");
  WaitFor(t, "the text \"" "A-$COMPUTER$-The First Colony" "\"", [&] { return TextHas(t, "A-$COMPUTER$-The First Colony"); });
  t.SendKeys("Enter");
  WaitFor(t, "the text \"" "Choose Edit Item" "\"", [&] { return TextHas(t, "Choose Edit Item"); });
  t.SendKeys(Item(4));
  WaitFor(t, "the text \"" "Set New Score [Default = 0]: " "\"", [&] { return TextHas(t, "Set New Score [Default = 0]: "); });
  t.SendKeys("-l 42");
  t.SendKeys("Enter");
  const Region score = RowOf(Inside(ValuesWindow("")), 3, kEmpireValueColumn);
  WaitFor(t, "the score 42 shown, the prompt gone", [&] { return RowText(t.Cells(), score.top, score.left, score.left + 1) == "42" && !TextHas(t, "[Default = "); });
}

// What the files must hold after the signal, and whether the outcome may be either one.
enum class Files { Untouched, EditsKept, EditsSaved, EditsSavedOrKept };

struct Stage {
  std::string name;
  std::function<void(TmuxSession&)> reach;  // from the main menu to where the signal comes
  Files onHangUpOrTerm;
  Files onInterrupt;
};

void PrintTo(const Stage& s, std::ostream* os) { *os << s.name; }

std::vector<Stage> Stages() {
  return {
      {"MainMenu", [](TmuxSession&) {}, Files::Untouched, Files::Untouched},
      {"SettingsEditorPrompt",
       [](TmuxSession& t) {
         t.SendKeys("Enter y");
         WaitFor(t, "the text \"" "Coverts per Day   : 10" "\"", [&] { return TextHas(t, "Coverts per Day   : 10"); });
         t.SendKeys(Item(1) + " 20 Enter");  // an edit in memory only
         WaitFor(t, "the text \"" "Turns Per Day     : 20" "\"", [&] { return TextHas(t, "Turns Per Day     : 20"); });
         t.SendKeys(Item(2));
         WaitFor(t, "the text \"" "Set New # of turns of protection" "\"", [&] { return TextHas(t, "Set New # of turns of protection"); });
       },
       Files::Untouched, Files::Untouched},
      {"NamesEditorPrompt",
       [](TmuxSession& t) {
         t.SendKeys(Item(2));
         WaitFor(t, "the text \"" "Weak Force Name   : Soldiers" "\"", [&] { return TextHas(t, "Weak Force Name   : Soldiers"); });
         t.SendKeys(Item(3));
         WaitFor(t, "the text \"" "Enter Strings" "\"", [&] { return TextHas(t, "Enter Strings"); });
         t.SendKeys("-l Troopers");
         t.SendKeys("Enter");
         WaitFor(t, "the text \"" "Weak Force Name   : Troopers" "\"", [&] { return TextHas(t, "Weak Force Name   : Troopers"); });
         t.SendKeys(Item(4));
         WaitFor(t, "the text \"" "Set New Offensive Force Name" "\"", [&] { return TextHas(t, "Set New Offensive Force Name"); });
       },
       Files::Untouched, Files::Untouched},
      {"EmpireValuePrompt",
       [](TmuxSession& t) {
         ASSERT_NO_FATAL_FAILURE(EditScore(t));
         t.SendKeys(Item(10));
         WaitFor(t, "the text \"" "Set New Food Level [Default = 10000]: " "\"", [&] { return TextHas(t, "Set New Food Level [Default = 10000]: "); });
       },
       Files::EditsSaved, Files::EditsKept},
      {"MilitaryEditorPrompt",
       [](TmuxSession& t) {
         ASSERT_NO_FATAL_FAILURE(EditScore(t));
         t.SendKeys(Item(15));
         WaitFor(t, "the text \"" "Edit Military" "\"", [&] { return TextHas(t, "Edit Military"); });
         t.SendKeys(Item(5));
         WaitFor(t, "the text \"" "Set New Number of KV Elite Forces [Default = 250]: " "\"", [&] { return TextHas(t, "Set New Number of KV Elite Forces [Default = 250]: "); });
       },
       Files::EditsSaved, Files::EditsKept},
      {"TerritoryEditorPrompt",
       [](TmuxSession& t) {
         ASSERT_NO_FATAL_FAILURE(EditScore(t));
         t.SendKeys(Item(16));
         WaitFor(t, "the text \"" "Edit Territory" "\"", [&] { return TextHas(t, "Edit Territory"); });
         t.SendKeys(Item(4));
         WaitFor(t, "the text \"" "Set New Number of Tourist Sites [Default = 15]: " "\"", [&] { return TextHas(t, "Set New Number of Tourist Sites [Default = 15]: "); });
       },
       Files::EditsSaved, Files::EditsKept},
      // "End Program" typed and the signal sent at once: it arrives before, during or after
      // the save; signals are acted on only in the wait for a key, so the save runs whole.
      {"RacingTheSave",
       [](TmuxSession& t) {
         ASSERT_NO_FATAL_FAILURE(EditScore(t));
         t.SendKeys(Item(1));
         WaitFor(t, "the editor's menu back", [&] { return TextHas(t, "End Program") && !TextHas(t, "Edit Empire"); });
         t.SendKeys("Down Enter");
       },
       Files::EditsSaved, Files::EditsSavedOrKept},
  };
}

void ExpectFiles(const std::string& dir, Files files) {
  EXPECT_EQ(FileBytes(dir, "QN6REG.DAT"), kNames);
  EXPECT_EQ(FileBytes(dir, "GAMESET.QN"), kGameset);
  const Bytes empires = FileBytes(dir, "EMPIRES.QN");
  switch (files) {
    case Files::Untouched:
      EXPECT_EQ(empires, kEmpires);
      EXPECT_FALSE(std::filesystem::exists(dir + "/MESSAGES.QN"));
      return;
    case Files::EditsKept: EXPECT_EQ(empires, kEmpires); break;
    case Files::EditsSaved: EXPECT_EQ(empires, EditedEmpires()); break;
    case Files::EditsSavedOrKept: EXPECT_TRUE(empires == kEmpires || empires == EditedEmpires()); break;
  }
  // The players read of the edit with the save that makes it true, and only then.
  if (empires == kEmpires) {
    EXPECT_FALSE(std::filesystem::exists(dir + "/MESSAGES.QN"));
  } else {
    EXPECT_EQ(FileBytes(dir, "MESSAGES.QN"), ScoreNotice());
  }
}

void ExpectNothingBeside(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    EXPECT_TRUE(name.size() < 4 || name.substr(name.size() - 4) != ".new") << name;
  }
}

class SignalAtEveryStage : public ::testing::TestWithParam<Stage> {};

TEST_P(SignalAtEveryStage, EndsThroughTheNormalEndAndLeavesWholeFiles) {
  const Stage& stage = GetParam();
  for (const int sig : {SIGHUP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(std::string("signal ") + strsignal(sig));
    TmuxSession t(ProgramThenShell(AtFixedTime("1996-03-01 06:00:00")), 80, 25, WriteGame);
    ASSERT_NO_FATAL_FAILURE(WaitFor(t, "the main menu", [&] { return MainMenuShown(t); }));
    const int pid = ProgramPid(t);
    ASSERT_GT(pid, 1);
    ASSERT_NO_FATAL_FAILURE(stage.reach(t));
    if (HasFatalFailure()) return;
    ASSERT_EQ(::kill(pid, sig), 0);
    ExpectEndedAndRestored(t, 128 + sig);
    ExpectFiles(t.dir(), sig == SIGINT ? stage.onInterrupt : stage.onHangUpOrTerm);
    ExpectNothingBeside(t.dir());
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtEveryStage, ::testing::ValuesIn(Stages()),
                         [](const ::testing::TestParamInfo<Stage>& p) { return p.param.name; });

// The connection drops while the empire editor holds an edit: the terminal goes away under
// the program (SIGHUP, and nothing more to read). The edit is saved, and the program ends.
TEST(HangUpInTmux, ADroppedLineInTheEmpireEditorSavesTheEdits) {
  TmuxSession t(ProgramThenShell(AtFixedTime("1996-03-01 06:00:00")), 80, 25, WriteGame);
  ASSERT_NO_FATAL_FAILURE(WaitFor(t, "the main menu", [&] { return MainMenuShown(t); }));
  const int pid = ProgramPid(t);
  ASSERT_NO_FATAL_FAILURE(EditScore(t));
  t.SendKeys(Item(10));
  ASSERT_NO_FATAL_FAILURE(WaitFor(t, "the text \"" "Set New Food Level" "\"", [&] { return TextHas(t, "Set New Food Level"); }));
  t.HangUp();
  const auto ended = [&] {
    // Its shell is gone with the terminal, so nobody may reap it: a zombie has ended too.
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    return stat.empty() || stat.find(") Z ") != std::string::npos;
  };
  ASSERT_TRUE(t.WaitFor(ended)) << "QNUTILS did not end after the hang-up";
  ExpectFiles(t.dir(), Files::EditsSaved);
  ExpectNothingBeside(t.dir());
}

}  // namespace
}  // namespace qn::e2e

// A game reset by the real program in a real terminal, at a fixed date and time: the
// settings and names edited on the way, every file compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "game_files.h"
#include "pane.h"
#include "tmux_session.h"

namespace qn::e2e {
namespace {

namespace ex = expected;

ex::Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return ex::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ResetInTmux, EditedSettingsAndNamesMakeANewGame) {
  TmuxSession t(AtFixedTime("1996-03-01 06:00:00") + QNUTILS_BIN "; echo \"exit=$?\" > exit.tmp; mv exit.tmp exit.txt; exec sleep 60",
                80, 25);
  ASSERT_NO_FATAL_FAILURE(WaitForPicture(t, testing_support::kMainMenuPicture));
  t.SendKeys("Enter x y");  // x is ignored
  ASSERT_NO_FATAL_FAILURE(WaitForPicture(t, testing_support::kSettingsEditorPicture));
  t.SendKeys(Item(1) + " 20 Enter");  // turns per day
  t.SendKeys(Item(6) + " 3 Enter");   // attacks per day
  t.SendKeys(Item(7) + " 11 Enter");  // coverts per day
  ASSERT_TRUE(t.WaitForText("Coverts per Day   : 11"));
  t.SendKeys(Item(8));  // Edit Strings
  ASSERT_TRUE(t.WaitForText("Money Ter. #1 Name: Markets"));
  t.SendKeys(Item(2) + " Bank Enter");
  t.SendKeys(Item(3) + " Troopers Enter");
  ASSERT_TRUE(t.WaitForText("Weak Force Name   : Troopers"));
  t.SendKeys(Item(17));  // Quit & Save
  ASSERT_TRUE(t.WaitForText("Bank Name         : Bank"));
  t.SendKeys(Item(9));   // Save & Quit: the reset
  ASSERT_TRUE(t.WaitForText("Quenlor Utility System"));
  t.SendKeys("End Enter");  // Quit
  const std::string dir = t.dir();
  ASSERT_TRUE(t.WaitFor([&] { return std::filesystem::exists(dir + "/exit.txt"); }));
  EXPECT_EQ(ReadAll(dir + "/exit.txt"), ex::Bytes({'e', 'x', 'i', 't', '=', '0', '\n'}));

  ex::Bytes names = ex::DefaultNamesFile();
  ex::Put16(names, ex::names::kTurnsPerDay, 20);
  ex::Put16(names, ex::names::kAttacksPerDay, 3);
  ex::Put16(names, ex::names::kCovertsPerDay, 11);
  ex::PutCounted(names, ex::names::kBank, "Bank");
  ex::PutCounted(names, ex::names::kWeakForce, "Troopers");
  EXPECT_EQ(ReadAll(dir + "/QN6REG.DAT"), names);
  EXPECT_EQ(ReadAll(dir + "/EMPIRES.QN"), ex::NewEmpiresFile(20, 3, 11));
  EXPECT_EQ(ReadAll(dir + "/GAMESET.QN"), ex::NewGamesetFile(1000));
  EXPECT_EQ(ReadAll(dir + "/EVENTS.QN"), ex::NewEventsFile(5));
  for (const char* absent : {"MESSAGES.QN", "REPORTS.QN", "EVENTS2.QN", "QN6REG.DAT.new", "EMPIRES.QN.new"})
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + absent)) << absent;
}

}  // namespace
}  // namespace qn::e2e

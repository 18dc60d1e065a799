// The demo game as scripts/demo.sh leaves it, seen in a real terminal: the empire editor
// lists its players. The game is in a folder of its own, named with -C, as a sysop starts
// QNUTILS from anywhere on the game they mean.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pane.h"
#include "tmux_session.h"

namespace qn::e2e {
namespace {

TEST(DemoGameInTmux, TheEmpireEditorListsThePlayersOfTheGameDirectoryGiven) {
  TmuxSession t(ProgramThenShell("", "-C game"), 80, 25, [](const std::string& dir) {
    ASSERT_TRUE(std::filesystem::create_directory(dir + "/game"));
    ASSERT_EQ(std::system((QNUTILS_DEMO_GAME_BIN " '" + dir + "/game' >/dev/null").c_str()), 0);
  });
  ASSERT_TRUE(t.WaitForText("Quenlor Full-Editor"));
  t.SendKeys(Item(3));
  ASSERT_TRUE(t.WaitForText("Select Empire"));
  t.SendKeys("Enter");
  for (const char* entry : {"A-$COMPUTER$-The First Colony", "B-Aldric Vane-Kingdom of Vantor",
                            "D-J\u00fcrgen Gro\u00df-Ch\u00e2teau \u00c9lan", "F-Pim-Mudhaven"}) {
    EXPECT_TRUE(t.WaitForText(entry));
  }
  // Out without a change: Escape from the list, "End Program", "Quit".
  t.SendKeys("Escape");
  t.SendKeys(Item(2));
  ASSERT_TRUE(t.WaitFor([&] { return t.Text().find("Select Empire") == std::string::npos; }));
  t.SendKeys(Item(4));
  ExpectEndedAndRestored(t, 0);
  // Nothing of a game where QNUTILS was started.
  for (const char* file : {"QN6REG.DAT", "GAMESET.QN", "EMPIRES.QN", "ERRORS.LOG"})
    EXPECT_FALSE(std::filesystem::exists(t.dir() + "/" + file)) << file;
}

}  // namespace
}  // namespace qn::e2e

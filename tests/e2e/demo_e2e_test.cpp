// The demo game as scripts/demo.sh leaves it, seen in a real terminal: the empire editor
// lists its players.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pane.h"
#include "tmux_session.h"

namespace qn::e2e {
namespace {

TEST(DemoGameInTmux, TheEmpireEditorListsThePlayers) {
  TmuxSession t(ProgramThenShell(), 80, 25, [](const std::string& dir) {
    ASSERT_EQ(std::system((QNUTILS_DEMO_GAME_BIN " '" + dir + "' >/dev/null").c_str()), 0);
  });
  ASSERT_TRUE(t.WaitForText("Quenlor Full-Editor")) << t.Text();
  t.SendKeys(Item(3));
  ASSERT_TRUE(t.WaitForText("Select Empire")) << t.Text();
  t.SendKeys("Enter");
  for (const char* entry : {"A-$COMPUTER$-The First Colony", "B-Aldric Vane-Kingdom of Vantor",
                            "D-J\u00fcrgen Gro\u00df-Ch\u00e2teau \u00c9lan", "F-Pim-Mudhaven"}) {
    EXPECT_TRUE(t.WaitForText(entry)) << entry << "\n" << t.Text();
  }
  // Out without a change: Escape from the list, "End Program", "Quit".
  t.SendKeys("Escape");
  t.SendKeys(Item(2));
  ASSERT_TRUE(t.WaitFor([&] { return t.Text().find("Select Empire") == std::string::npos; })) << t.Text();
  t.SendKeys(Item(4));
  ExpectEndedAndRestored(t, 0);
}

}  // namespace
}  // namespace qn::e2e

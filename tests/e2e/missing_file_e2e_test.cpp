// The empire editor in a folder without a game, in a real terminal: its two lines go into
// the loading line, which the end clears with every other window. The sysop still learns
// what happened from the line left on the terminal and the exit code, and ERRORS.LOG gets
// its line.
#include <gtest/gtest.h>

#include <string>

#include "pane.h"
#include "tmux_session.h"

namespace qn::e2e {
namespace {

TEST(MissingFileInTmux, TheStopSaysWhyOnTheTerminalAndEndsWithExitCodeOne) {
  TmuxSession t(ProgramThenShell(), 80, 25);
  ASSERT_TRUE(t.WaitForText("Quenlor Full-Editor"));
  t.SendKeys(Item(3));
  ExpectEndedAndRestored(t, 1);
  EXPECT_TRUE(HasLine(t, "qnutils: GAMESET.QN is missing from the game directory: start a game with "
                            "\"Reset Quenlor 6\""));
  EXPECT_EQ(ReadFile(t.dir() + "/ERRORS.LOG"), "GAMESET.QN missing!!  *FATAL ERROR* Run QNUTILS and Reset\r\n");
}

}  // namespace
}  // namespace qn::e2e

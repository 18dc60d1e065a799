// QNUTILS in a real terminal emulator: tmux in a pseudo-terminal, keys as tmux sends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <fstream>
#include <sstream>

#include "pane.h"
#include "tmux_session.h"

namespace qn::e2e {
namespace {

// ANSI colour indices of the BIOS colours the screens use.
constexpr int kRed = 1, kBlue = 4, kLightGrey = 7, kLightRed = 9, kLightBlue = 12, kWhite = 15,
              kBlack = 0;

// The program in the session's own directory, then what the shell sees once it has ended.
const std::string kCommand = ProgramThenShell();

bool Highlighted(TmuxSession& t, int row) {
  const auto rows = t.Cells();
  return At(rows, 51, row).bg == kLightGrey && At(rows, 51, row).fg == kBlack;
}

void ExpectMainScreen(const std::vector<PaneRow>& rows) {
  // Main window: double frame light red on red, title white on red.
  EXPECT_EQ(At(rows, 1, 1).glyph, "╔");
  EXPECT_EQ(At(rows, 1, 1).fg, kLightRed);
  EXPECT_EQ(At(rows, 1, 1).bg, kRed);
  EXPECT_EQ(At(rows, 70, 21).glyph, "╝");
  const std::string top = RowText(rows, 1, 1, 70);
  const auto title = top.find("Quenlor Utility System");
  ASSERT_NE(title, std::string::npos) << top;
  // Main menu: double frame light blue on blue over the main window.
  EXPECT_EQ(At(rows, 50, 2).glyph, "╔");
  EXPECT_EQ(At(rows, 50, 2).fg, kLightBlue);
  EXPECT_EQ(At(rows, 50, 2).bg, kBlue);
  EXPECT_EQ(RowText(rows, 2, 60, 68), "Main Menu");
  EXPECT_EQ(At(rows, 60, 2).fg, kWhite);
  EXPECT_EQ(RowText(rows, 3, 51, 65), "Reset Quenlor 6");
  EXPECT_EQ(RowText(rows, 4, 51, 69), "Edit QN6 Parameters");
  EXPECT_EQ(RowText(rows, 5, 51, 69), "Quenlor Full-Editor");
  EXPECT_EQ(RowText(rows, 6, 51, 54), "Quit");
  EXPECT_EQ(At(rows, 51, 4).fg, kWhite);
  EXPECT_EQ(At(rows, 51, 4).bg, kBlue);
  // Status line on row 25: light grey (blank, so its foreground does not show).
  EXPECT_EQ(At(rows, 1, 25).bg, kLightGrey);
}

TEST(QnutilsInTmux, MainMenuInColoursDownMovesTheBarQuitRestoresTheTerminal) {
  TmuxSession t(kCommand, 80, 25);
  ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 3); })) << t.Text();
  ExpectMainScreen(t.Cells());
  EXPECT_EQ(t.Format("#{alternate_on}"), "1\n");

  t.SendKeys("Down");
  ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 4); })) << t.Text();
  EXPECT_FALSE(Highlighted(t, 3));

  t.SendKeys("Down Down");
  ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 6); })) << t.Text();
  t.SendKeys("Enter");
  ExpectEndedAndRestored(t, 0);
  EXPECT_EQ(std::filesystem::file_size(t.dir() + "/QN6REG.DAT"), 4319u);
}

TEST(QnutilsInTmux, SmallTerminalShowsANoticeUntilItIsEnlarged) {
  TmuxSession t(kCommand, 80, 24);
  ASSERT_TRUE(t.WaitForText("80x24")) << t.Text();
  EXPECT_NE(t.Text().find("80x25"), std::string::npos) << t.Text();
  EXPECT_EQ(t.Text().find("Main Menu"), std::string::npos);

  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 3); })) << t.Text();
  ExpectMainScreen(t.Cells());
  t.SendKeys("End Enter");
  ExpectEndedAndRestored(t, 0);
}

TEST(QnutilsWithoutTerminal, SaysSoOnStandardErrorAndEndsWithExitCodeOne) {
  // A folder of its own: the other build's tests run this same test at the same time.
  std::string dir = (std::filesystem::temp_directory_path() / "qn-e2e-notty-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  // setsid: no controlling terminal, so /dev/tty cannot be opened either.
  const int status = std::system(("cd '" + dir + "' && setsid " QNUTILS_BIN " </dev/null >out.txt 2>err.txt").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = ReadFile(dir + "/err.txt");
  EXPECT_NE(err.find("needs a terminal"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(ReadFile(dir + "/out.txt"), "");
  EXPECT_FALSE(std::filesystem::exists(dir + "/QN6REG.DAT"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qn::e2e

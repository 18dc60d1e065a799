// QNUTILS in a real terminal emulator: tmux in a pseudo-terminal, keys as tmux sends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <fstream>
#include <sstream>

#include "pane.h"
#include "shell/main_menu.h"
#include "tmux_session.h"

namespace qn::e2e {
namespace {

// ANSI colour indices of the BIOS colours the screens use.
constexpr int kRed = 1, kBlue = 4, kLightGrey = 7, kLightRed = 9, kLightBlue = 12, kWhite = 15,
              kBlack = 0;

// The program in the session's own directory, then what the shell sees once it has ended.
const std::string kCommand = ProgramThenShell();

constexpr Region kMenu = Inside(kMainMenu);

// Whether the main menu's bar is on item n.
bool Highlighted(TmuxSession& t, int n) {
  const auto rows = t.Cells();
  return At(rows, kMenu.left, kMenu.top + n - 1).bg == kLightGrey && At(rows, kMenu.left, kMenu.top + n - 1).fg == kBlack;
}

void ExpectMainScreen(const std::vector<PaneRow>& rows) {
  // The main menu's picture, the unit test's own.
  const testing_support::Picture& main = testing_support::kMainMenuPicture;
  EXPECT_PICTURE(testing_support::SamePicture(main.what, main.region, testing_support::PictureRows(main.rows),
                                           RegionRows(rows, main.region)));
  // Main window: double frame light red on red.
  const Region window = WithFrame(kMainWindow);
  EXPECT_EQ(At(rows, window.left, window.top).fg, kLightRed);
  EXPECT_EQ(At(rows, window.left, window.top).bg, kRed);
  // Main menu: double frame light blue on blue over the main window.
  const Region menu = WithFrame(kMainMenu);
  EXPECT_EQ(At(rows, menu.left, menu.top).fg, kLightBlue);
  EXPECT_EQ(At(rows, menu.left, menu.top).bg, kBlue);
  EXPECT_EQ(At(rows, kMenu.left, kMenu.top + 1).fg, kWhite);
  EXPECT_EQ(At(rows, kMenu.left, kMenu.top + 1).bg, kBlue);
  // Status line on row 25: light grey (blank, so its foreground does not show).
  EXPECT_EQ(At(rows, 1, 25).bg, kLightGrey);
}

TEST(QnutilsInTmux, MainMenuInColoursDownMovesTheBarQuitRestoresTheTerminal) {
  TmuxSession t(kCommand, 80, 25);
  ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 1); }));
  ASSERT_NO_FATAL_FAILURE(ExpectMainScreen(t.Cells()));
  EXPECT_EQ(t.Format("#{alternate_on}"), "1\n");

  t.SendKeys("Down");
  ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 2); }));
  EXPECT_FALSE(Highlighted(t, 1));

  t.SendKeys("Down Down");
  ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 4); }));
  t.SendKeys("Enter");
  ExpectEndedAndRestored(t, 0);
  EXPECT_EQ(std::filesystem::file_size(t.dir() + "/QN6REG.DAT"), 4319u);
}

TEST(QnutilsInTmux, SmallTerminalShowsANoticeUntilItIsEnlarged) {
  TmuxSession t(kCommand, 80, 24);
  ASSERT_TRUE(t.WaitForText("80x24"));
  EXPECT_NE(t.Text().find("80x25"), std::string::npos) << t.Text();
  EXPECT_EQ(t.Text().find("Main Menu"), std::string::npos);

  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 1); }));
  ASSERT_NO_FATAL_FAILURE(ExpectMainScreen(t.Cells()));
  t.SendKeys("End Enter");
  ExpectEndedAndRestored(t, 0);
}

TEST(QnutilsWithoutTerminal, SaysSoOnStandardErrorAndEndsWithExitCodeOne) {
  // A folder of its own: the other build's tests run this same test at the same time.
  const testing_support::TempDir folder("qn-e2e-notty");
  const std::string dir = folder.path().string();
  // setsid: no controlling terminal, so /dev/tty cannot be opened either.
  const int status = std::system(("cd '" + dir + "' && setsid " QNUTILS_BIN " </dev/null >out.txt 2>err.txt").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = ReadFile(dir + "/err.txt");
  EXPECT_NE(err.find("needs a terminal"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(ReadFile(dir + "/out.txt"), "");
  EXPECT_FALSE(std::filesystem::exists(dir + "/QN6REG.DAT"));
}

}  // namespace
}  // namespace qn::e2e

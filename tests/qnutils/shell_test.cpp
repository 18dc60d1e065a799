#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <vector>

#include "data_test_support.h"
#include "data/real48.h"
#include "data/names_record.h"
#include "data/new_game.h"
#include "dosfs/game_lock.h"
#include "platform/headless_terminal.h"
#include "platform/machine.h"
#include "platform/snapshot.h"
#include "app/app.h"
#include "shell/main_menu.h"
#include "ui/exit_handling.h"
#include "screen_pictures.h"

namespace qn {
namespace {

using testing_support::Bytes;
using testing_support::kMainMenuPicture;
using testing_support::TempDir;

// 15 March 1995, 14:30:00.
DateTime FixedClock() { return DateTime{1995, 3, 15, 14, 30, 0, 0}; }

struct ShellTest : ::testing::Test {
  TempDir dir;
  HeadlessTerminal term;
  Machine m{term, 3, FixedClock};
  App app{m, DosFiles(dir.path())};
  const uint8_t* screen = m.video.Page(0);

  int Run() {
    return RunProgram(m, [&] { MainProgram(app); });
  }
  // The item under the bar in the last frame the sysop saw.
  int BarRow() const {
    int found = 0;
    for (int row = kMainMenu.top; row <= kMainMenu.bottom; ++row)
      if (term.lastFrame().cells[CellOffset(kMainMenu.left, row) + 1] == 0x70)
        found = found ? -1 : row - kMainMenu.top + 1;
    return found;
  }
};

TEST_F(ShellTest, StartUpClearsTheScreenAndShowsTheBannerOnTheStatusLine) {
  std::string grey;
  for (int i = 0; i < 80; ++i) grey += "07";
  for (int row = 1; row <= 24; ++row) ASSERT_EQ(RowAttrs(screen, row), grey) << row;
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(AttrAt(screen, col, 25), 0x78) << col;
  EXPECT_NE(RowText(screen, 25).find("QNUTILS"), std::string::npos);
}

TEST_F(ShellTest, StartUpTakesTheCurrentGameDayFromTheClock) {
  uint8_t bytes[6];
  app.game.currentGameDay.Store(bytes);
  EXPECT_EQ(Bytes(bytes, bytes + 6), (Bytes{0x8B, 0x56, 0x55, 0x55, 0x93, 0x6D}));
}

TEST_F(ShellTest, MissingNamesFileIsCreatedBeforeTheMainWindowOpens) {
  bool mainWindowOpenAtCreate = true;
  app.game.files.inject = [&](FileOp op, std::string_view name) {
    if (op == FileOp::Create && name == "QN6REG.DAT") mainWindowOpenAtCreate = app.kit.TopWindow != &app.kit.StatusWindow;
    return 0;
  };
  EXPECT_THROW(MainProgram(app), ScriptExhausted);
  EXPECT_FALSE(mainWindowOpenAtCreate);
  const Bytes file = testing_support::ReadBytes(dir / "QN6REG.DAT");
  ASSERT_EQ(file.size(), 4319u);
  EXPECT_EQ(file[1283], 5);  // turns per day
}

TEST_F(ShellTest, MenuLayoutWhileWaitingForAKey) {
  EXPECT_THROW(MainProgram(app), ScriptExhausted);
  const Frame& f = term.lastFrame();
  const uint8_t* p = f.cells.data();
  EXPECT_PICTURE(PageShows(p, kMainMenuPicture));
  // Main window: double frame 0x4C, title 0x4F, text 0x47; the status line wiped, 0x78.
  EXPECT_EQ(AttrAt(p, kMainWindow.left - 1, kMainWindow.top - 1), 0x4C);
  EXPECT_EQ(AttrAt(p, kMainWindow.left + 8, kMainWindow.top + 8), 0x47);
  EXPECT_EQ(AttrAt(p, 1, 25), 0x78);
  // Main menu over it: frame 0x19, items 0x1F, the bar 0x70 on the first.
  EXPECT_EQ(AttrAt(p, kMainMenu.left - 1, kMainMenu.top - 1), 0x19);
  EXPECT_EQ(AttrAt(p, kMainMenu.left, kMainMenu.top), 0x70);
  EXPECT_EQ(AttrAt(p, kMainMenu.left, kMainMenu.top + 1), 0x1F);
  EXPECT_EQ(AttrAt(p, kMainMenu.left, kMainMenu.top + 4), 0x17);  // below the last item: the cleared text area
  EXPECT_EQ(BarRow(), 1);
}

TEST_F(ShellTest, EveryWayBackToTheMenuStartsOnTheFirstItem) {
  // Escape, and the way back from each tool, show the menu again with the bar on item 1.
  DefaultNamesRecord(app.game.names);
  CreateNewGame(app.game);  // the empire editor needs a game to load
  const std::vector<std::vector<Key>> ways = {
      {keys::Escape},
      {keys::Enter, keys::Char('n')},                                   // reset: not now
      {keys::Down, keys::Enter, keys::End, keys::Enter},               // names editor: ABORT!
      {keys::Down, keys::Down, keys::Enter, keys::Down, keys::Enter},  // empire editor: "End Program" at once
  };
  for (const auto& way : ways)
    for (const Key& k : way) term.Press(k);
  term.Press(keys::Down);  // where the last showing stops
  EXPECT_THROW(MainProgram(app), ScriptExhausted);
  EXPECT_EQ(BarRow(), 2);  // one Down from item 1 on the fresh menu
}

TEST_F(ShellTest, QuitEndsWithExitCodeZeroAndABlankScreen) {
  term.Press({keys::Down, keys::Down, keys::Down, keys::Enter});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(m.runtime.exitCode, 0);
  EXPECT_EQ(app.kit.TopWindow, nullptr);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(CharAt(screen, col, row), 0) << col << "," << row;
      ASSERT_EQ(AttrAt(screen, col, row), 0) << col << "," << row;
    }
  EXPECT_EQ(term.keysLeft(), 0u);
  EXPECT_EQ(m.heap.blocksInUse(), 0u);
}

// A names file that cannot be loaded or created ends the program through the error
// report: the report is the last screen the sysop sees, one key closes it, exit code 255.
struct NamesFileFailure {
  const char* what;
  std::function<void(const TempDir&, DosFiles&)> arrange;
  const char* codeLine;
  const char* message;
};

TEST(ShellFailures, NamesFileFailuresReachTheErrorReport) {
  const NamesFileFailure cases[] = {
      {"full disk",
       [](const TempDir&, DosFiles& files) {
         files.inject = testing_support::FailNth(FileOp::Write, "QN6REG.DAT", 1, ENOSPC);
       },
       "Error code=101.", "Disk write error."},
      {"read-only file",
       [](const TempDir& dir, DosFiles&) {
         testing_support::WriteBytes(dir / "QN6REG.DAT", Bytes(4319, 0));
         testing_support::MakeReadOnly(dir / "QN6REG.DAT");
       },
       "Error code=5.", "File access denied."},
      {"file shorter than a record",
       [](const TempDir& dir, DosFiles&) { testing_support::WriteBytes(dir / "QN6REG.DAT", Bytes(100, 0)); },
       "Error code=100.", "Disk read error."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    DosFiles files(dir.path());
    c.arrange(dir, files);
    HeadlessTerminal term;
    Machine m{term, 3, FixedClock};
    App app{m, files};
    term.Later();
    term.Press(keys::Enter);  // typed once the report shows: dismisses it
    EXPECT_EQ(RunProgram(m, [&] { MainProgram(app); }), 255);
    const uint8_t* report = term.lastFrame().cells.data();
    const std::string code = RowText(report, kReportTop + 1, kReportLeft, kReportRight);
    const std::string message = RowText(report, kReportTop + 3, kReportLeft, kReportRight);
    EXPECT_EQ(code.substr(0, code.find_last_not_of(' ') + 1), c.codeLine);
    EXPECT_EQ(message.substr(0, message.find_last_not_of(' ') + 1), c.message);
    EXPECT_EQ(app.kit.TopWindow, nullptr);
    EXPECT_EQ(term.keysLeft(), 0u);
  }
}

// While a caller is in the game, no writing tool opens: the status line says who has the
// game, the main menu stays and the sysop can still quit. Nothing is written.
TEST(ShellGameLock, AWritingToolIsNotOpenedWhileACallerIsInTheGame) {
  TempDir dir;
  HeadlessTerminal term;
  Machine m{term, 3, FixedClock};
  App app{m, DosFiles(dir.path())};
  DefaultNamesRecord(app.game.names);
  CreateNewGame(app.game);
  const auto before = testing_support::ReadBytes(dir.path() / "EMPIRES.QN");
  dosfs::GameHolder jane;
  jane.kind = dosfs::GameHolder::Kind::Caller;
  jane.name = "Jane Doe";
  jane.node = "2";
  jane.since = static_cast<int64_t>(std::time(nullptr));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t caller = ::fork();
  if (caller == 0) {
    dosfs::LockWait once;
    once.limit = std::chrono::milliseconds(0);
    const dosfs::GameLock lock = dosfs::GameLock::Take(dosfs::OpenGameDir(dir.path()), jane, once);
    (void)!::write(ready[1], lock.held() ? "y" : "n", 1);
    for (;;) ::pause();
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  // Each tool in turn (the reset would ask "Reset Quenlor 6?" and take the 'y'), then Quit.
  term.Press({keys::Enter, keys::Char('y'), keys::Down, keys::Enter, keys::Down, keys::Down, keys::Enter});
  EXPECT_THROW(MainProgram(app), ScriptExhausted);
  const std::string status = RowText(term.lastFrame().cells.data(), 25);
  // The menu is still the sysop's: Quit ends the program.
  term.Press({keys::Down, keys::Down, keys::Down, keys::Enter});
  EXPECT_EQ(RunProgram(m, [&] { MainProgram(app); }), 0);
  ::kill(caller, SIGKILL);
  ::waitpid(caller, nullptr, 0);
  EXPECT_EQ(status.substr(0, 60), (" " + jane.Describe() + std::string(60, ' ')).substr(0, 60));
  EXPECT_EQ(testing_support::ReadBytes(dir.path() / "EMPIRES.QN"), before);
}

}  // namespace
}  // namespace qn

#include "ui/exit_handling.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless_terminal.h"
#include "platform/machine.h"
#include "platform/snapshot.h"
#include "ui/window.h"
#include "screen_pictures.h"

namespace qn {
namespace {

using testing_support::kErrorReportPicture;
using testing_support::PageShows;
using testing_support::PageShowsColours;

bool PageIsBlank(const uint8_t* page) {
  for (int i = 0; i < kCellBytes; ++i) {
    if (page[i] != 0) return false;
  }
  return true;
}

struct ExitTest : ::testing::Test {
  HeadlessTerminal term;
  Machine m{term};
  WindowKit kit{m};
  Console& con = m.console;
  uint8_t* page0 = m.video.Page(0);
  // The screen the user saw while the program waited for the key.
  const uint8_t* shown() const { return term.lastFrame().cells.data(); }
  // Line n of the report shown (1: its title), without the blanks after it.
  std::string ReportLine(int n) const {
    const std::string line = RowText(shown(), kReportTop + n - 1, kReportLeft, kReportRight);
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }

  void OpenMainWindow(FRAMEWINDOW& w) { w.Init(2, 2, 69, 20, 0x4C, 0x4F, 0x47, "Quenlor Utility System", 2); }
};

TEST(HexWordTest, FourUpperCaseDigits) {
  EXPECT_EQ(HexWord(0x0000), "0000");
  EXPECT_EQ(HexWord(0x0012), "0012");
  EXPECT_EQ(HexWord(0x00A4), "00A4");
  EXPECT_EQ(HexWord(0xBEEF), "BEEF");
  EXPECT_EQ(HexWord(0xFFFF), "FFFF");
}

TEST(ErrorMessageTest, ExactCodesAndUnknownOnes) {
  const std::pair<int, std::string_view> cases[] = {
      {2, "File not found."},
      {17, "Cannot rename across drives."},
      {101, "Disk write error."},
      {155, "Bad drive request structure length."},
      {157, "Unknown media Type."},
      {200, "Division by zero."},
      {210, "Object not initialized."},
      {302, "ObjectWindows unit internal error."},
      {18, "Unknown error."},
      {0, "Unknown error."},
      {-2, "Unknown error."},
      {255, "Unknown error."},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(ErrorMessage(code), text) << code;
}

TEST_F(ExitTest, ReportRowsAndAttributesOverTheOpenWindows) {
  FRAMEWINDOW main(kit);
  OpenMainWindow(main);
  con.Write("backdrop");
  const std::string row2 = RowText(page0, 2, 1, 70) + RowAttrs(page0, 2, 1, 70);
  term.Later();
  term.Press(keys::Enter);

  int16_t code = 101;
  ErrorAddress addr{0x0012, 0x00A4};
  ErrorReport(kit, code, addr);

  // What was shown while the report waited: a red window over the main window.
  EXPECT_PICTURE(PageShows(shown(), kErrorReportPicture));
  EXPECT_PICTURE(PageShowsColours(shown(), "the error report", {kReportLeft - 1, kReportTop, kReportRight + 1, kReportBottom},
                               {{'r', 0x4C}, {'w', 0x4F}, {'m', 0x47}}, R"(
mrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrm
mwwwwwwwwwwwwwwwrrrrrrrrrrrrrrrrrrrrrrrrrm
mwwwwwwwwwwwwwwwwwwwwwwwwwrrrrrrrrrrrrrrrm
mwwwwwwwwwwwwwwwwwrrrrrrrrrrrrrrrrrrrrrrrm
mwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwrrrrrrrrm
mrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrm
mrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrm
mrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrm
mrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrm
mrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrm
)"));

  // Afterwards the report is gone and the windows beneath are as they were.
  EXPECT_EQ(code, 255);
  EXPECT_TRUE(addr.IsNil());
  EXPECT_FALSE(kit.ErrorWindow.open);
  EXPECT_EQ(kit.TopWindow, &main);
  EXPECT_EQ(RowText(page0, 2, 1, 70) + RowAttrs(page0, 2, 1, 70), row2);
  EXPECT_EQ(AttrAt(page0, 30, 8), 0x47);
  EXPECT_EQ(con.WhereX(), 9);
}

TEST_F(ExitTest, UnknownCodeAndNegativeCode) {
  for (int16_t given : {int16_t{18}, int16_t{-5}}) {
    term.Later();
    term.Press(keys::Char(' '));
    int16_t code = given;
    ErrorAddress addr{1, 2};
    ErrorReport(kit, code, addr);
    EXPECT_EQ(ReportLine(2), "Error code=" + std::to_string(given) + ".");
    EXPECT_EQ(ReportLine(3), "Error address=$0001:0002.");
    EXPECT_EQ(ReportLine(4), "Unknown error.");
  }
}

TEST_F(ExitTest, OnlyAKeyPressedAfterTheReportDismissesIt) {
  // A key typed before the report appears is thrown away, not taken as the answer.
  term.Press(keys::Char('x'));
  term.Later();
  term.Press(keys::Enter);
  int16_t code = 2;
  ErrorAddress addr{5, 6};
  ErrorReport(kit, code, addr);
  EXPECT_EQ(term.keysLeft(), 0u);
  EXPECT_EQ(ReportLine(4), "File not found.");

  // An extended key is read whole: no scan code is left for the next reader.
  term.Later();
  term.Press(keys::Down);
  term.Later();
  term.Press(keys::Char('y'));
  code = 2;
  addr = {5, 6};
  ErrorReport(kit, code, addr);
  EXPECT_FALSE(con.KeyPressed());
  EXPECT_EQ(term.keysLeft(), 1u);  // the key typed later still waits
}

TEST_F(ExitTest, WithoutMemoryForTheReportWindowItIsWrittenIntoTheActiveWindow) {
  FRAMEWINDOW main(kit);
  OpenMainWindow(main);
  const auto blocks = m.heap.blocksInUse();
  m.heap.refuse = [](std::size_t size) { return size == static_cast<std::size_t>(BlockSize(20, 5, 59, 14)); };
  term.Later();
  term.Press(keys::Enter);
  int16_t code = 100;
  ErrorAddress addr{0x0E, 0x2A};
  ErrorReport(kit, code, addr);

  EXPECT_FALSE(kit.ErrorWindow.open);
  EXPECT_EQ(RowText(page0, 2, 2, 13), "Error report");
  EXPECT_EQ(AttrAt(page0, 2, 2), 0x47);
  EXPECT_EQ(RowText(page0, 3, 2, 16), "Error code=100.");
  EXPECT_EQ(AttrAt(page0, 2, 3), 0x4F);  // white on the window's red
  EXPECT_EQ(RowText(page0, 4, 2, 26), "Error address=$000E:002A.");
  EXPECT_EQ(RowText(page0, 5, 2, 17), "Disk read error.");
  EXPECT_EQ(code, 255);
  EXPECT_TRUE(addr.IsNil());
  EXPECT_EQ(m.heap.blocksInUse(), blocks);
  EXPECT_EQ(kit.TopWindow, &main);
}

TEST_F(ExitTest, WindowExitRunsBeforeTheHandlersInstalledEarlier) {
  // A kit started on a run-time that already had an exit handler.
  HeadlessTerminal t2;
  Machine m2{t2};
  std::vector<std::string> order;
  m2.runtime.exitProc = [&] { order.push_back("earlier handler, screen blank=" + std::to_string(PageIsBlank(m2.video.Page(0)))); };
  {
    WindowKit k2{m2};
    m2.runtime.RunExitChain();
    EXPECT_EQ(order, std::vector<std::string>{"earlier handler, screen blank=1"});
    EXPECT_EQ(k2.TopWindow, nullptr);
  }

  // A kit that is gone before the program ends only passes the chain on.
  Machine m3{t2};
  bool ran = false;
  m3.runtime.exitProc = [&] { ran = true; };
  { WindowKit k3{m3}; }
  m3.runtime.RunExitChain();
  EXPECT_TRUE(ran);
}

TEST_F(ExitTest, RunProgramEndsAndExitCodes) {
  struct Case {
    const char* name;
    std::function<void()> end;
    int want;
    bool reportShown;
  };
  const Case cases[] = {
      {"normal return", [] {}, 0, false},
      {"halt 0", [] { Halt(0); }, 0, false},
      {"halt 3", [] { Halt(3); }, 3, false},
      {"missing file", [] { RaiseRunError(2); }, 255, true},
      {"disk full", [] { RaiseRunError(101); }, 255, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessTerminal t;
    Machine mm{t};
    WindowKit k{mm};
    if (c.reportShown) {
      t.Later();
      t.Press(keys::Enter);
    }
    FRAMEWINDOW outside(k);
    const int code = RunProgram(mm, [&] {
      outside.Init(2, 2, 69, 20, 0x4C, 0x4F, 0x47, "Quenlor Utility System", 2);
      FRAMEWINDOW inner(k);
      inner.Init(51, 3, 78, 11, 0x19, 0x1F, 0x17, "Main Menu", 2);
      c.end();
    });
    EXPECT_EQ(code, c.want);
    EXPECT_EQ(mm.runtime.exitCode, c.want);
    EXPECT_TRUE(mm.runtime.errorAddr.IsNil());
    EXPECT_EQ(t.presents() > 0, c.reportShown);  // only the report waits for a key
    EXPECT_EQ(t.keysLeft(), 0u);
    // Every window closed, the screen blank, every screen block freed.
    EXPECT_EQ(k.TopWindow, nullptr);
    EXPECT_FALSE(outside.open);
    EXPECT_TRUE(PageIsBlank(mm.video.Page(0)));
    EXPECT_EQ(mm.heap.blocksInUse(), 0u);
    EXPECT_EQ(mm.video.displayedPage(), 0);
  }
}

// The report and the windows are gone when the sysop looks again: the end leaves one
// line to print once the terminal is given back.
TEST(ExitNote, TheEndLeavesWhatHappenedForTheShell) {
  struct Case {
    const char* name;
    std::function<void()> end;
    std::string note;
  };
  const Case cases[] = {
      {"normal return", [] {}, ""},
      {"quit", [] { Halt(0); }, ""},
      {"stop with a reason", [] { Halt(1, "GAMESET.QN is missing"); }, "GAMESET.QN is missing"},
      {"error on a file", [] { RaiseFileError(100, "QN6REG.DAT"); }, "run-time error 100 (Disk read error.) on QN6REG.DAT"},
      {"error on no file", [] { RaiseRunError(200); }, "run-time error 200 (Division by zero.)"},
      {"number without a message", [] { RaiseRunError(18); }, "run-time error 18 (Unknown error.)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessTerminal t;
    Machine mm{t};
    WindowKit k{mm};
    t.Later();
    t.Press(keys::Enter);  // for the report, where there is one
    RunProgram(mm, c.end);
    EXPECT_EQ(mm.runtime.endNote, c.note);
  }
}

TEST_F(ExitTest, ErrorReportOverAWindowDestroyedByUnwinding) {
  term.Later();
  term.Press(keys::Enter);
  const int code = RunProgram(m, [&] {
    FRAMEWINDOW main(kit);
    OpenMainWindow(main);
    con.Write("still here");
    RaiseRunError(2);
  });
  EXPECT_EQ(code, 255);
  // The report was shown over the window, which had left its scope by then.
  EXPECT_EQ(ReportLine(1), "Error report");
  EXPECT_EQ(ReportLine(4), "File not found.");
  EXPECT_EQ(RowText(shown(), 2, 2, 11), "still here");
  EXPECT_EQ(RowText(shown(), 1, 25, 46), "Quenlor Utility System");
  EXPECT_EQ(CharAt(shown(), 1, 1), 0xC9);
  // Then it was closed like any other.
  EXPECT_EQ(kit.TopWindow, nullptr);
  EXPECT_TRUE(PageIsBlank(page0));
  EXPECT_EQ(m.heap.blocksInUse(), 0u);
}

TEST_F(ExitTest, ClosingTheReportShowsAnUnwoundWindowAgain) {
  {
    FRAMEWINDOW main(kit);
    OpenMainWindow(main);
    con.Write("still here");
    con.textAttr = 0x4E;
  }  // left open as its scope ends
  term.Later();
  term.Press(keys::Enter);
  int16_t code = 5;
  ErrorAddress addr{1, 1};
  ErrorReport(kit, code, addr);
  ASSERT_NE(kit.TopWindow, nullptr);
  EXPECT_EQ(kit.TopWindow->inner, (WinRect{2, 2, 69, 20}));
  EXPECT_EQ(RowText(page0, 2, 2, 11), "still here");
  EXPECT_EQ(AttrAt(page0, 30, 8), 0x47);  // no red report left in it
  EXPECT_EQ(CharAt(page0, 30, 8), ' ');
  EXPECT_EQ(con.textAttr, 0x4E);
  EXPECT_EQ(con.WhereX(), 11);
}

TEST_F(ExitTest, ExitCode32767LeavesTheWindowsOnTheScreen) {
  FRAMEWINDOW main(kit);
  const int code = RunProgram(m, [&] {
    OpenMainWindow(main);
    con.Write("kept");
    Halt(32767);
  });
  EXPECT_EQ(m.runtime.exitCode, 32767);
  EXPECT_EQ(code, 255);  // the low byte is what the process returns
  EXPECT_EQ(term.presents(), 0);
  EXPECT_FALSE(kit.StatusWindow.open);
  EXPECT_TRUE(main.open);
  EXPECT_EQ(kit.TopWindow, &main);
  EXPECT_EQ(RowText(page0, 2, 2, 5), "kept");
  EXPECT_EQ(CharAt(page0, 1, 1), 0xC9);
  EXPECT_EQ(CharAt(page0, 1, 25), 0);  // the status line is closed
  EXPECT_EQ(m.runtime.exitProc, nullptr);  // the chain was passed on
}

TEST_F(ExitTest, AnUnexpectedExceptionStillRunsTheExitChain) {
  bool thrown = false;
  try {
    RunProgram(m, [&] {
      FRAMEWINDOW main(kit);
      OpenMainWindow(main);
      throw std::runtime_error("bug");
    });
  } catch (const std::runtime_error&) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  EXPECT_EQ(kit.TopWindow, nullptr);
  EXPECT_TRUE(PageIsBlank(page0));
  EXPECT_EQ(m.heap.blocksInUse(), 0u);
}

}  // namespace
}  // namespace qn

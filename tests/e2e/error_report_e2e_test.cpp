// A run-time error in the real program in a real terminal: a names file cut short by an
// earlier crash cannot be read at start. The error report shows, a key (or a signal while
// it waits) ends the program, and the terminal is given back with the report's number and
// message on it; the file stays as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

#include "pane.h"
#include "tmux_session.h"
#include "ui/exit_handling.h"

namespace qn::e2e {
namespace {

const std::string kCutNames(100, '\0');

void WriteCutNamesFile(const std::string& dir) {
  std::ofstream out(dir + "/QN6REG.DAT", std::ios::binary);
  out << kCutNames;
}

bool ReportShown(TmuxSession& t) { return t.Text().find("Report error to your programmer.") != std::string::npos; }

TEST(ErrorReportInTmux, AKeyClosesTheReportAndTheTerminalIsGivenBack) {
  TmuxSession t(ProgramThenShell(), 80, 25, WriteCutNamesFile);
  ASSERT_TRUE(t.WaitFor([&] { return ReportShown(t); }));
  const auto rows = t.Cells();
  const Region report{kReportLeft, kReportTop, kReportRight, kReportTop + 3};
  const std::vector<std::string> shown = RegionRows(rows, report);
  // Its picture is the unit test's (a report of another error); here, what this one says.
  EXPECT_NE(shown[0].find("Error report"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("Error code=100."), std::string::npos) << shown[1];
  EXPECT_NE(shown[3].find("Disk read error."), std::string::npos) << shown[3];
  EXPECT_EQ(PcAttrAt(rows, kReportLeft, kReportTop), 0x4C);
  EXPECT_EQ(PcAttrAt(rows, kReportLeft, kReportTop + 1), 0x4F);
  t.SendKeys("Enter");
  ExpectEndedAndRestored(t, 255);
  EXPECT_EQ(ReadFile(t.dir() + "/QN6REG.DAT"), kCutNames);
  // The report is gone with the screen; what it said stays on the terminal.
  EXPECT_TRUE(HasLine(t, "qnutils: run-time error 100 (Disk read error.) on QN6REG.DAT"));
}

TEST(ErrorReportInTmux, ASignalWhileTheReportWaitsEndsTheProgramAsWell) {
  for (const int sig : {SIGHUP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    TmuxSession t(ProgramThenShell(), 80, 25, WriteCutNamesFile);
    ASSERT_TRUE(t.WaitFor([&] { return ReportShown(t); }));
    ASSERT_EQ(::kill(ProgramPid(t), sig), 0);
    ExpectEndedAndRestored(t, 128 + sig);
    EXPECT_EQ(ReadFile(t.dir() + "/QN6REG.DAT"), kCutNames);
  }
}

}  // namespace
}  // namespace qn::e2e

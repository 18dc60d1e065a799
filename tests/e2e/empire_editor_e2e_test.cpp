// The empire editor of the real program in tmux, at a fixed date and time, on a game
// directory built byte by byte: every file it leaves is checked against the layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "empire/edit_screen.h"
#include "game_files.h"
#include "tmux_session.h"

namespace qn::e2e {
namespace {

using namespace expected;

Bytes Pattern(std::size_t size, uint8_t start) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>((i * 7 + start) % 251);
  return b;
}
Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The game directory: names of its own, slot A the computer empire, slot C player 7,
// every byte the editor does not own a pattern that must come through unchanged.
struct Game {
  Bytes names = Bytes(4319, 0);
  Bytes empires = Pattern(25 * kEmpireSize, 3);
  Bytes settings = Pattern(690, 5);
  Bytes reports;

  Game() {
    Put(names, 1283, Short(6));  // turns per day
    Put(names, 1807, Short(3));  // attacks per day
    Put(names, 1809, Short(4));  // coverts per day
    Put(names, 1811, Counted("Troopers"));
    Put(names, 1842, Counted("Gunships"));
    Put(names, 1873, Counted("Shields"));
    Put(names, 1904, Counted("Titans"));
    Put(names, 1935, Counted("Haulers"));
    Put(names, 1966, Counted("Spies"));
    const char* territories[] = {"Banks", "Quarries", "Resorts", "Factories", "Towns", "Fields"};
    for (std::size_t i = 0; i < 6; ++i) Put(names, 2090 + 31 * i, Counted(territories[i]));

    for (std::size_t slot = 0; slot < 25; ++slot) Put(empires, slot * kEmpireSize + 62, Long(-1));
    Put(empires, 0, Counted("$COMPUTER$"));
    Put(empires, 31, Counted("The First Colony"));
    Put(empires, 62, Long(0));
    Put(empires, 305, Long(0));  // score
    Put(empires, Slot('C'), Counted("Carol"));
    Put(empires, Slot('C') + 31, Counted("Cathay"));
    Put(empires, Slot('C') + 62, Long(7));

    Put(settings, 4, Long(1000));  // current market land: not negative, so the load keeps it

    for (int32_t owner : {7, 0, 7}) {
      Bytes r = Pattern(kReportSize, static_cast<uint8_t>(owner + reports.size() / kReportSize));
      Put(r, 0, Long(owner));
      reports.insert(reports.end(), r.begin(), r.end());
    }
  }

  void WriteTo(const std::string& dir) const {
    WriteBytes(dir + "/QN6REG.DAT", names);
    WriteBytes(dir + "/EMPIRES.QN", empires);
    WriteBytes(dir + "/GAMESET.QN", settings);
    WriteBytes(dir + "/REPORTS.QN", reports);
  }
};

// Notices about the computer empire, posted while slot C was still player 7's.
Bytes ComputerEmpireNotice(const std::string& item) {
  std::array<int32_t, 25> ids{};
  ids.fill(-1);
  ids[0] = 0;
  ids[2] = 7;
  return NoticeRecord(Notice(item, "The First Colony"), ids);
}

std::string Row(TmuxSession& t, int row) {
  std::istringstream lines(t.Text());
  std::string line;
  for (int i = 1; i <= row && std::getline(lines, line); ++i) {
  }
  return line;
}
// Whether row n of the values window (where its screen's header puts it) shows `needle`.
bool RowHas(TmuxSession& t, int n, const std::string& needle) {
  return Row(t, ValuesWindow("").top + n - 1).find(needle) != std::string::npos;
}

TEST(EmpireEditorInTmux, EditsAnEmpireDeletesAPlayerAndWritesEveryFileByteForByte) {
  const Game game;
  TmuxSession t(AtFixedTime("1996-03-01 06:00:00") + QNUTILS_BIN "; echo \"exit=$?\" > exit.tmp; mv exit.tmp exit.txt; exec sleep 60",
                80, 25, [&](const std::string& dir) { game.WriteTo(dir); });
  ASSERT_TRUE(t.WaitForText("Quenlor Full-Editor"));

  t.SendKeys("Down Down Enter");
  ASSERT_TRUE(t.WaitForText("Select Empire"));
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitForText("C-Carol-Cathay"));
  t.SendKeys("Enter");  // slot A
  ASSERT_TRUE(t.WaitForText("Choose Edit Item"));

  // A value: the score.
  t.SendKeys("Down Down Down Enter");
  ASSERT_TRUE(t.WaitForText("Set New Score [Default = 0]: "));
  t.SendKeys("-l 42");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor([&] { return RowHas(t, 3, "Score: ") && RowHas(t, 3, "42"); }));

  // A force: the fourth military row, the strong forces.
  t.SendKeys("End Up Up Enter");
  ASSERT_TRUE(t.WaitForText("Edit Military"));
  ASSERT_TRUE(t.WaitForText("Titans: "));
  t.SendKeys("Down Down Down Down Enter");
  ASSERT_TRUE(t.WaitForText("Set New Number of Titans [Default = "));
  t.SendKeys("-l 300");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor([&] { return RowHas(t, 4, "Titans: ") && RowHas(t, 4, "300"); }));
  t.SendKeys("Home Enter");
  ASSERT_TRUE(t.WaitForText("Edit Empire"));

  // A territory: the third row, kind C.
  t.SendKeys("Down Enter");
  ASSERT_TRUE(t.WaitForText("Edit Territory"));
  t.SendKeys("Down Down Down Enter");
  ASSERT_TRUE(t.WaitForText("Set New Number of Resorts [Default = "));
  t.SendKeys("-l 77");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor([&] { return RowHas(t, 3, "Resorts: ") && RowHas(t, 3, "77"); }));
  t.SendKeys("Home Enter");
  ASSERT_TRUE(t.WaitForText("Edit Empire"));
  t.SendKeys("Home Enter");
  ASSERT_TRUE(t.WaitFor([&] { return t.Text().find("Edit Empire") == std::string::npos; }));

  // Delete player 7 in slot C.
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitForText("C-Carol-Cathay"));
  t.SendKeys("Down Enter");
  ASSERT_TRUE(t.WaitFor([&] { return RowHas(t, 1, "Carol"); }));
  t.SendKeys("End Enter");
  ASSERT_TRUE(t.WaitForText("Are you POSITIVE? [y/N]"));
  t.SendKeys("y");
  ASSERT_TRUE(t.WaitFor([&] { return RowHas(t, 5, "200 Million") && !RowHas(t, 1, "Carol"); }));
  t.SendKeys("Home Enter");
  ASSERT_TRUE(t.WaitFor([&] { return t.Text().find("Edit Empire") == std::string::npos; }));

  t.SendKeys("Down Enter");  // "End Program"
  ASSERT_TRUE(t.WaitForText("Quenlor Full-Editor"));
  t.SendKeys("End Enter");  // "Quit"
  const std::string exitFile = t.dir() + "/exit.txt";
  ASSERT_TRUE(t.WaitFor([&] { return std::filesystem::exists(exitFile); }));
  const Bytes exitText = ReadBytes(exitFile);
  EXPECT_EQ(std::string(exitText.begin(), exitText.end()), "exit=0\n");

  Bytes empires = game.empires;
  Put(empires, 305, Long(42));
  Put(empires, 208, Long(300));
  Put(empires, 219, Long(77));
  const std::size_t slotC = Slot('C');
  Put(empires, slotC, EmptySlot(expected::At(game.empires, slotC, kEmpireSize), 6, 3, 4));
  EXPECT_EQ(ReadBytes(t.dir() + "/EMPIRES.QN"), empires);
  EXPECT_EQ(ReadBytes(t.dir() + "/GAMESET.QN"), game.settings);
  EXPECT_EQ(ReadBytes(t.dir() + "/QN6REG.DAT"), game.names);

  Bytes reports = game.reports;
  for (std::size_t i : {0u, 2u}) {
    Put(reports, i * kReportSize, BlankedReport(expected::At(game.reports, i * kReportSize, kReportSize)));
  }
  EXPECT_EQ(ReadBytes(t.dir() + "/REPORTS.QN"), reports);

  Bytes messages;
  for (const char* item : {"Score", "Military Power", "Territory"}) {
    const Bytes m = ComputerEmpireNotice(item);
    messages.insert(messages.end(), m.begin(), m.end());
  }
  EXPECT_EQ(ReadBytes(t.dir() + "/MESSAGES.QN"), messages);
  EXPECT_FALSE(std::filesystem::exists(t.dir() + "/ERRORS.LOG"));
  EXPECT_FALSE(std::filesystem::exists(t.dir() + "/EVENTS.QN"));
}

}  // namespace
}  // namespace qn::e2e

// The empire editor of the real program in tmux, at a fixed date and time, on a game
// directory built byte by byte: every file it leaves is checked against the layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace qn::e2e {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::size_t kEmpireSize = 1134, kMessageSize = 1731, kReportSize = 1220;
// 1 March 1996, 06:00:00 is game day 2253.25; a fresh record is stamped a day earlier.
const Bytes kToday{0x8C, 0x00, 0x00, 0x00, 0xD4, 0x0C};
const Bytes kYesterday{0x8C, 0x00, 0x00, 0x00, 0xC4, 0x0C};

Bytes Long(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}
Bytes Short(int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
}
Bytes Counted(const std::string& text) {
  Bytes b(1 + text.size());
  b[0] = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), b.begin() + 1);
  return b;
}
void Put(Bytes& file, std::size_t offset, const Bytes& value) {
  std::copy(value.begin(), value.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}
Bytes Pattern(std::size_t size, uint8_t seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>((i * 7 + seed) % 251);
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
    Put(empires, 2 * kEmpireSize, Counted("Carol"));
    Put(empires, 2 * kEmpireSize + 31, Counted("Cathay"));
    Put(empires, 2 * kEmpireSize + 62, Long(7));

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

// A record made an empty slot: the names' characters stay, every other byte is set.
Bytes EmptySlot(Bytes r) {
  r[0] = 0;
  r[31] = 0;
  std::fill(r.begin() + 62, r.begin() + 334, 0);
  Put(r, 62, Long(-1));
  Put(r, 66, Long(100));
  Put(r, 78, Long(1));
  Put(r, 82, Long(75));
  for (std::size_t i = 0; i < 5; ++i) Put(r, 194 + 2 * i, Short(20));
  for (std::size_t off : {215, 219, 223, 231}) Put(r, off, Long(1));
  Put(r, 255, Long(3905));
  Put(r, 263, Short(10));
  Put(r, 265, Long(200));
  Put(r, 277, Long(10000));
  Put(r, 281, Short(3));
  Put(r, 283, Short(4));
  Put(r, 289, Long(10000));
  Put(r, 297, Short(6));
  Put(r, 299, kYesterday);
  std::fill(r.begin() + 334, r.end(), ' ');
  return r;
}

Bytes Notice(const std::string& item) {
  const std::string text =
      std::string("Someone has edited the ") + '\x0B' + item + '\x07' + " of " + '\x0B' + "The First Colony" + '\x07';
  Bytes r(kMessageSize, 0);
  r[0] = 0x40;
  Put(r, 1, Long(-1));
  for (std::size_t i = 0; i < 25; ++i) Put(r, 5 + 4 * i, Long(i == 0 ? 0 : i == 2 ? 7 : -1));
  for (std::size_t n = 0; n < 20; ++n) {
    r[105 + 81 * n] = 80;
    std::fill_n(r.begin() + static_cast<std::ptrdiff_t>(106 + 81 * n), 80, ' ');
  }
  Put(r, 105, Counted(text));
  Put(r, 186, Counted("/S"));
  Put(r, 1725, kToday);
  return r;
}

std::string Row(TmuxSession& t, int row) {
  std::istringstream lines(t.Text());
  std::string line;
  for (int i = 1; i <= row && std::getline(lines, line); ++i) {
  }
  return line;
}
bool RowHas(TmuxSession& t, int row, const std::string& needle) { return Row(t, row).find(needle) != std::string::npos; }

TEST(EmpireEditorInTmux, EditsAnEmpireDeletesAPlayerAndWritesEveryFileByteForByte) {
  const Game game;
  TmuxSession t(AtFixedTime("1996-03-01 06:00:00") + QNUTILS_BIN "; echo \"exit=$?\" > exit.tmp; mv exit.tmp exit.txt; exec sleep 60",
                80, 25, [&](const std::string& dir) { game.WriteTo(dir); });
  ASSERT_TRUE(t.WaitForText("Quenlor Full-Editor")) << t.Text();

  t.SendKeys("Down Down Enter");
  ASSERT_TRUE(t.WaitForText("Select Empire")) << t.Text();
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitForText("C-Carol-Cathay")) << t.Text();
  t.SendKeys("Enter");  // slot A
  ASSERT_TRUE(t.WaitForText("Choose Edit Item")) << t.Text();

  // A value: the score.
  t.SendKeys("Down Down Down Enter");
  ASSERT_TRUE(t.WaitForText("Set New Score [Default = 0]: ")) << t.Text();
  t.SendKeys("-l 42");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor([&] { return RowHas(t, 7, "Score: ") && RowHas(t, 7, "42"); })) << t.Text();

  // A force: the fourth military row, the strong forces.
  t.SendKeys("End Up Up Enter");
  ASSERT_TRUE(t.WaitForText("Edit Military")) << t.Text();
  ASSERT_TRUE(t.WaitForText("Titans: ")) << t.Text();
  t.SendKeys("Down Down Down Down Enter");
  ASSERT_TRUE(t.WaitForText("Set New Number of Titans [Default = ")) << t.Text();
  t.SendKeys("-l 300");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor([&] { return RowHas(t, 8, "Titans: ") && RowHas(t, 8, "300"); })) << t.Text();
  t.SendKeys("Home Enter");
  ASSERT_TRUE(t.WaitForText("Edit Empire")) << t.Text();

  // A territory: the third row, kind C.
  t.SendKeys("Down Enter");
  ASSERT_TRUE(t.WaitForText("Edit Territory")) << t.Text();
  t.SendKeys("Down Down Down Enter");
  ASSERT_TRUE(t.WaitForText("Set New Number of Resorts [Default = ")) << t.Text();
  t.SendKeys("-l 77");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor([&] { return RowHas(t, 7, "Resorts: ") && RowHas(t, 7, "77"); })) << t.Text();
  t.SendKeys("Home Enter");
  ASSERT_TRUE(t.WaitForText("Edit Empire")) << t.Text();
  t.SendKeys("Home Enter");
  ASSERT_TRUE(t.WaitFor([&] { return t.Text().find("Edit Empire") == std::string::npos; })) << t.Text();

  // Delete player 7 in slot C.
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitForText("C-Carol-Cathay")) << t.Text();
  t.SendKeys("Down Enter");
  ASSERT_TRUE(t.WaitFor([&] { return RowHas(t, 5, "Carol"); })) << t.Text();
  t.SendKeys("End Enter");
  ASSERT_TRUE(t.WaitForText("Are you POSITIVE? [y/N]")) << t.Text();
  t.SendKeys("y");
  ASSERT_TRUE(t.WaitFor([&] { return RowHas(t, 9, "200 Million") && !RowHas(t, 5, "Carol"); })) << t.Text();
  t.SendKeys("Home Enter");
  ASSERT_TRUE(t.WaitFor([&] { return t.Text().find("Edit Empire") == std::string::npos; })) << t.Text();

  t.SendKeys("Down Enter");  // "End Program"
  ASSERT_TRUE(t.WaitForText("Quenlor Full-Editor")) << t.Text();
  t.SendKeys("End Enter");  // "Quit"
  const std::string exitFile = t.dir() + "/exit.txt";
  ASSERT_TRUE(t.WaitFor([&] { return std::filesystem::exists(exitFile); })) << t.Text();
  const Bytes exitText = ReadBytes(exitFile);
  EXPECT_EQ(std::string(exitText.begin(), exitText.end()), "exit=0\n");

  Bytes empires = game.empires;
  Put(empires, 305, Long(42));
  Put(empires, 208, Long(300));
  Put(empires, 219, Long(77));
  const std::size_t slotC = 2 * kEmpireSize;
  Put(empires, slotC, EmptySlot(Bytes(game.empires.begin() + slotC, game.empires.begin() + slotC + kEmpireSize)));
  EXPECT_EQ(ReadBytes(t.dir() + "/EMPIRES.QN"), empires);
  EXPECT_EQ(ReadBytes(t.dir() + "/GAMESET.QN"), game.settings);
  EXPECT_EQ(ReadBytes(t.dir() + "/QN6REG.DAT"), game.names);

  Bytes reports = game.reports;
  for (std::size_t i : {0u, 2u}) {  // player 7's: owner 0, ten empty lines, stamped today
    Put(reports, i * kReportSize, Long(0));
    for (std::size_t n = 0; n < 10; ++n) reports[i * kReportSize + 4 + 121 * n] = 0;
    Put(reports, i * kReportSize + 1214, kToday);
  }
  EXPECT_EQ(ReadBytes(t.dir() + "/REPORTS.QN"), reports);

  Bytes messages;
  for (const char* item : {"Score", "Military Power", "Territory"}) {
    const Bytes m = Notice(item);
    messages.insert(messages.end(), m.begin(), m.end());
  }
  EXPECT_EQ(ReadBytes(t.dir() + "/MESSAGES.QN"), messages);
  EXPECT_FALSE(std::filesystem::exists(t.dir() + "/ERRORS.LOG"));
  EXPECT_FALSE(std::filesystem::exists(t.dir() + "/EVENTS.QN"));
}

}  // namespace
}  // namespace qn::e2e

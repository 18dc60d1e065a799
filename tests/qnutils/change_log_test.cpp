// CHANGES.LOG: names escaped, appends that never lose or mix a line, the bound.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "data/backups.h"
#include "data/change_log.h"
#include "data_test_support.h"
#include "platform/dos_file.h"

namespace qn {
namespace {

using namespace testing_support;

// Splits on '\n' with getline: a final newline adds no empty line, and any '\r' stays part of its
// line.
std::vector<std::string> LinesOf(const Bytes& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Control bytes, quotes and backslashes are escaped, so a logged name stays on one line and inside
// its quotes. LoggedName also turns the CP437 byte 0x82 into UTF-8 é. LoggedText keeps valid UTF-8
// but escapes invalid bytes and control codes, the two-byte C1 sequence included.
TEST(ChangeLog, NamesAndOutsideTextCannotEndALineOrPassForAnotherField) {
  EXPECT_EQ(LoggedName("Red\x1B[2J\r\nStar"), "\"Red\\x1B[2J\\x0D\\x0AStar\"");
  EXPECT_EQ(LoggedName("say \"hi\" \\ \x82"), "\"say \\\"hi\\\" \\\\ é\"");  // CP437 é as UTF-8
  EXPECT_EQ(LoggedText("caf\xC3\xA9 \xFF\x07\xC2\x9B"), "café \\xFF\\x07\\xC2\\x9B");  // C1 CSI too
  // 0xCBF43926 is the standard CRC-32 check value for the nine ASCII digits.
  EXPECT_EQ(Crc32(std::span(reinterpret_cast<const uint8_t*>("123456789"), 9)), 0xCBF43926u);
}

// Two processes appending at once: every line lands whole, none is lost.
TEST(ChangeLog, TwoProcessesAppendingAtOnceLoseAndMixNoLine) {
  TempDir dir;
  constexpr int kLines = 300;
  pid_t children[2];
  // Each line is padded with 200 'x' so that a write split by, or mixed with, the other child's
  // would show as a broken line. A failed append ends the child with 1, and _exit keeps the child
  // from running the parent's exit handlers.
  for (int child = 0; child < 2; ++child) {
    children[child] = ::fork();
    if (children[child] == 0) {
      DosFiles files(dir.path());
      // The last field is the offset in minutes: 60 gives the +0100 checked in each line's head
      // below.
      const DateTime now{2026, 12, 13, 20, 47, 0, 0, true, 60};
      for (int i = 0; i < kLines; ++i) {
        if (LogChange(files, now, "set", "writer " + std::to_string(child) + " line " + std::to_string(i) +
                                             std::string(200, 'x')) != 0)
          ::_exit(1);
      }
      ::_exit(0);
    }
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<std::string> lines = LinesOf(ReadBytes(dir / "CHANGES.LOG"));
  ASSERT_EQ(lines.size(), 2u * kLines);
  int next[2] = {0, 0};
  for (const std::string& line : lines) {
    const std::string head = "2026-12-13 20:47:00 +0100 ";
    ASSERT_TRUE(line.starts_with(head)) << line;
    const auto at = line.find(" set: writer ");
    ASSERT_NE(at, std::string::npos) << line;
    // " set: writer " is 13 characters, so at + 13 is the writer's digit and at + 15 skips it and
    // the space after it.
    const int writer = line[at + 13] - '0';
    ASSERT_TRUE(writer == 0 || writer == 1) << line;
    // Each writer's lines in its own order, each whole.
    EXPECT_EQ(line.substr(at + 15), "line " + std::to_string(next[writer]++) + std::string(200, 'x'));
  }
}

// Lines older than the days kept go at the next append; so do the oldest beyond the cap.
TEST(ChangeLog, KeepsItsDaysAndItsCap) {
  TempDir dir;
  DosFiles files(dir.path());
  // Against now = 2026-12-13, the first line is 366 days old and the second 364, so the cut-off
  // falls between them.
  WriteBytes(dir / "CHANGES.LOG", BytesOf("2025-12-12 10:00:00 +0000 root set: old\n"
                                          "2025-12-14 10:00:00 +0000 root set: kept\n"));
  const DateTime now{2026, 12, 13, 12, 0, 0, 0, true, 0};
  ASSERT_EQ(LogChange(files, now, "set", "new"), 0);
  std::vector<std::string> lines;
  ASSERT_EQ(ReadChangeLog(files, "", lines), 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with("set: kept"));
  EXPECT_EQ(lines[1].substr(0, 26), "2026-12-13 12:00:00 +0000 ");
  lines.clear();
  // With a date given, only the new line, written that day, comes back.
  ASSERT_EQ(ReadChangeLog(files, "2026-12-13", lines), 0);
  EXPECT_EQ(lines.size(), 1u);

  const std::string big(1000, 'b');
  // 1200 entries of 1000 bytes come to over 1,200,000 bytes. The bounds check that the oldest go,
  // keeping the file within kChangeLogCap, without cutting it to half the cap or less.
  for (int i = 0; i < 1200; ++i) ASSERT_EQ(LogChange(files, now, "set", big), 0);
  EXPECT_LE(ReadBytes(dir / "CHANGES.LOG").size(), static_cast<std::size_t>(kChangeLogCap));
  EXPECT_GT(ReadBytes(dir / "CHANGES.LOG").size(), static_cast<std::size_t>(kChangeLogCap / 2));
}

}  // namespace
}  // namespace qn

// DOORFILE.KV: its exact bytes, and how it is replaced.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include "kvdoor_cases.h"

namespace kvtest {
namespace {

void WriteSourceWithBaud(const TempDir& dir, const std::string& baud) {
  dir.Write("SETUP.KV", SetupFile("BBS.DAT", {1, 0, 0, 2, 0, 3, 4, 5}));
  dir.Write("BBS.DAT", DosLines({"JOHN DOE", "GR", baud, "COM2", "45"}));
}

TEST(DoorFileFormat, SevenLinesInTheirColumns) {
  TempDir dir;
  WriteSourceWithBaud(dir, "2400");
  ASSERT_EQ(RunKvdoor(dir, {}).exitCode, 0);
  EXPECT_EQ(dir.Read("DOORFILE.KV"),
            "JOHN DOE\r\n"
            "1       ANSI? 1=yes,0=no,-1=unknown\r\n"
            "-1      IBM-Characters? 1=yes,0=no,-1=unknown\r\n"
            "0       Page length, 0=unknown\r\n"
            "2400    Baud rate\r\n"
            "2       COM port, 0=local\r\n"
            "45      Time left, in minutes, -1=unlimited\r\n");
}

TEST(DoorFileFormat, WideNumbersTakeMoreColumns) {
  for (const auto& [baud, line] : {std::pair<std::string, std::string>{"115200", "115200  Baud rate\r\n"},
                                   {"123456789", "123456789Baud rate\r\n"},
                                   {"12345678", "12345678Baud rate\r\n"}}) {
    TempDir dir;
    WriteSourceWithBaud(dir, baud);
    ASSERT_EQ(RunKvdoor(dir, {}).exitCode, 0);
    EXPECT_NE(dir.Read("DOORFILE.KV").value_or("").find("\r\n" + line), std::string::npos) << baud;
  }
}

// A write that fails after the file was created must not pass for success,
// and must not leave a cut-off door file where a whole one was.
TEST(DoorFileWrite, WriteErrorKeepsThePreviousDoorFile) {
  const std::string old = DoorFile({.name = "PREVIOUS CALLER", .baud = 9600, .com = 1});
  TempDir dir;
  WriteSourceWithBaud(dir, "2400");
  dir.Write("DOORFILE.KV", old);

  ProcessResult result = RunKvdoor(dir, {}, {.fileSizeLimit = 10});
  EXPECT_EQ(result.out, kBanner + "Unable to write to DOORFILE.KV, aborting.\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(dir.Read("DOORFILE.KV"), old);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"BBS.DAT", "DOORFILE.KV", "SETUP.KV"}));

  // The same limit, large enough for the file, lets the run succeed.
  result = RunKvdoor(dir, {}, {.fileSizeLimit = 4096});
  EXPECT_EQ(result.out, kDone);
  EXPECT_EQ(dir.Read("DOORFILE.KV"),
            DoorFile({.name = "JOHN DOE", .ansi = 1, .baud = 2400, .com = 2, .minutes = 45}));
}

TEST(DoorFileWrite, WriteErrorLeavesNoDoorFile) {
  TempDir dir;
  WriteSourceWithBaud(dir, "2400");
  ProcessResult result = RunKvdoor(dir, {}, {.fileSizeLimit = 0});
  EXPECT_EQ(result.out, kBanner + "Unable to write to DOORFILE.KV, aborting.\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"BBS.DAT", "SETUP.KV"}));
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// A new door file gets the usual permissions, a replaced one keeps its own,
// so the game (perhaps under another user) can still read it.
TEST(DoorFileWrite, PermissionsAsIfWrittenInPlace) {
  TempDir dir;
  WriteSourceWithBaud(dir, "2400");
  ASSERT_EQ(RunKvdoor(dir, {}, {.umask = 027}).exitCode, 0);
  EXPECT_EQ(ModeOf(dir / "DOORFILE.KV"), 0640u);

  ASSERT_EQ(::chmod((dir / "DOORFILE.KV").c_str(), 0664), 0);
  ASSERT_EQ(RunKvdoor(dir, {}, {.umask = 077}).exitCode, 0);
  EXPECT_EQ(ModeOf(dir / "DOORFILE.KV"), 0664u);
}

// Also under a name in another letter case: that is the door file the game reads.
TEST(DoorFileWrite, ReadOnlyDoorFileIsNotReplaced) {
  for (const std::string name : {"DOORFILE.KV", "doorfile.kv"}) {
    TempDir dir;
    WriteSourceWithBaud(dir, "2400");
    dir.Write(name, "LOCKED\r\n");
    ASSERT_EQ(::chmod((dir / name).c_str(), 0444), 0);
    ProcessResult result = RunKvdoor(dir, {});
    EXPECT_EQ(result.out, kBanner + "Unable to write to DOORFILE.KV, aborting.\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(dir.Read(name), "LOCKED\r\n");
    std::vector<std::string> names = {"BBS.DAT", "SETUP.KV", name};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir.Names(), names) << name;
  }
}

}  // namespace
}  // namespace kvtest

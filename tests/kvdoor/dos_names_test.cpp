// DOS file names on Linux: letter case, backslashes and drive letters, in the
// name lookup itself and in whole runs.
#include <gtest/gtest.h>

#include "dosfs/dos_names.h"
#include "kvdoor_cases.h"

namespace kvtest {
namespace {

using dosfs::FindDosPath;

struct Lookup {
  std::vector<std::string> onDisk;  // files; a name ending in / is a folder
  std::string asked;                // relative to the test's folder
  std::optional<std::string> found;
};

TEST(DosNames, FindsEachPartWhateverItsCase) {
  const Lookup cases[] = {
      {{"door.sys"}, "DOOR.SYS", "door.sys"},
      {{"Door32.Sys"}, "door32.sys", "Door32.Sys"},
      {{"node1/", "node1/door.sys"}, "NODE1\\DOOR.SYS", "node1/door.sys"},
      {{"Node1/", "Node1/Drop/", "Node1/Drop/DOOR.SYS"}, "node1/DROP\\door.sys", "Node1/Drop/DOOR.SYS"},
      {{"node1/", "node1/door.sys"}, "NODE1\\\\DOOR.SYS", "node1/door.sys"},
      {{"game/", "drop/", "drop/DOOR.SYS"}, "GAME\\..\\drop\\door.sys", "game/../drop/DOOR.SYS"},
      // The exact name wins; among inexact ones the first in byte order.
      {{"EMPIRES.QN", "empires.qn"}, "empires.qn", "empires.qn"},
      {{"EMPIRES.QN", "empires.qn"}, "EMPIRES.QN", "EMPIRES.QN"},
      {{"Empires.Qn", "empires.qn"}, "EMPIRES.QN", "Empires.Qn"},
      // An exact folder wins even when only its other-case twin holds the file.
      {{"NODE1/", "NODE1/DOOR.SYS", "node1/", "node1/OTHER"}, "node1\\door.sys", std::nullopt},
      // Only a-z and A-Z fold: DOS's own upper-casing of letters such as
      // CP437 0x84 (a umlaut) to 0x8E is not guessed at, nor is UTF-8's.
      {{"\x84.SYS"}, "\x8E.SYS", std::nullopt},
      {{"\xC3\xA4.SYS"}, "\xC3\x84.SYS", std::nullopt},
      {{"DOOR.SYS"}, "DOOR.SY", std::nullopt},
      {{"DOOR.SYS"}, "NODE1\\DOOR.SYS", std::nullopt},
  };
  for (const Lookup& c : cases) {
    TempDir dir;
    for (const auto& name : c.onDisk) {
      if (name.back() == '/') {
        dir.MakeFolder(name);
      } else {
        dir.Write(name, "x");
      }
    }
    std::optional<std::string> expected;
    if (c.found) expected = dir.path() + "/" + *c.found;
    EXPECT_EQ(FindDosPath(dir.path() + "/" + c.asked), expected) << c.asked;
  }
}

TEST(DosNames, DriveLettersAndEmptyPathsFindNothing) {
  TempDir dir;
  dir.Write("DOOR.SYS", "x");
  for (const std::string path : {"C:\\BBS\\DOOR.SYS", "c:DOOR.SYS", "C:", "z:/tmp", ""}) {
    EXPECT_EQ(FindDosPath(path), std::nullopt) << path;
  }
}

// Setup line order: name, second name, IBM, ANSI, page, baud, COM, minutes.
const std::vector<int> kLines = {1, 0, 0, 0, 0, 2, 3, 0};
const std::string kThreeLineDrop = DosLines({"JOHN DOE", "9600", "COM2"});
const std::string kThreeLineDoor = DoorFile({.name = "JOHN DOE", .baud = 9600, .com = 2});

class DosNameRuns : public testing::TestWithParam<RunCase> {};
TEST_P(DosNameRuns, FindTheirFiles) { ExpectRun(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Kvdoor, DosNameRuns,
    testing::Values(
        RunCase{"SetupInLowerCase", {{"setup.kv", SetupFile("DOOR.SYS", kLines)}, {"door.sys", kThreeLineDrop}}, {}, {},
                kDone, 0, kThreeLineDoor},
        RunCase{"DashFFileInOtherCase", {{"Node1.Kv", SetupFile("DOOR.SYS", kLines)}, {"DOOR.SYS", kThreeLineDrop}}, {},
                {"-f", "NODE1.KV"}, kDone, 0, kThreeLineDoor},
        RunCase{"DashFPathWithBackslash",
                {{"nodes/node1.kv", SetupFile("DOOR.SYS", kLines)}, {"DOOR.SYS", kThreeLineDrop}}, {"nodes"},
                {"-f", "NODES\\NODE1.KV"}, kDone, 0, kThreeLineDoor},
        // A setup file written on DOS for a drop file in a folder of the node.
        RunCase{"DosPathOnSetupLineOne",
                {{"SETUP.KV", SetupFile("NODE1\\DOOR.SYS", kLines)}, {"node1/door.sys", kThreeLineDrop}}, {"node1"}, {},
                kDone, 0, kThreeLineDoor},
        RunCase{"ExactSetupNameWins",
                {{"SETUP.KV", SetupFile("DOOR.SYS", kLines)},
                 {"setup.kv", SetupFile("DOOR.SYS", {1, 0, 0, 0, 0, 3, 2, 0})},
                 {"DOOR.SYS", kThreeLineDrop}},
                {}, {}, kDone, 0, kThreeLineDoor},
        RunCase{"PcboardRecordInLowerCase",
                {{"SETUP.KV", DosLines({"PCBOARD.SYS"})}, {"pcboard.sys", PcboardRecord("2400", "JOHN DOE", '1')}},
                {}, {"PCBOARD2", "1"}, kDone, 0, DoorFile({.name = "JOHN DOE", .ansi = 1, .com = 1})},
        RunCase{"GtUserFileInLowerCase",
                {{"SETUP.KV", DosLines({"GTUSER.BBS"})}, {"gtuser.bbs", "1 JOHN DOE x 9600\r\n"}}, {},
                {"GTUSER", "2"}, kDone, 0, DoorFile({.name = "JOHN DOE", .baud = 9600, .com = 2})},
        RunCase{"DriveLetterIsNotFound",
                {{"SETUP.KV", SetupFile("C:\\BBS\\DOOR.SYS", kLines)}, {"DOOR.SYS", kThreeLineDrop}}, {}, {},
                kBanner + "File not found:  C:\\BBS\\DOOR.SYS\nSETUP.KV claims that it is your door file.\n"
                          "Have you run the game's setup program?\n",
                1, std::nullopt,
                "kvdoor: cannot open the drop file C:\\BBS\\DOOR.SYS (line 1 of SETUP.KV): No such file or directory\n"},
        RunCase{"DoorFileFolderInOtherCase",
                {{"SETUP.KV", SetupFile("DOOR.SYS", kLines)}, {"DOOR.SYS", kThreeLineDrop}}, {"DoorFile.Kv"}, {},
                kBanner + "Unable to write to DOORFILE.KV, aborting.\n", 1, std::nullopt,
                "kvdoor: cannot write DOORFILE.KV: Is a directory\n"}),
    CaseName());

void WriteDoorSysSource(const TempDir& dir) {
  dir.Write("SETUP.KV", SetupFile("DOOR.SYS", kLines));
  dir.Write("DOOR.SYS", kThreeLineDrop);
}

TEST(DosNameDoorFile, ReplacedUnderTheNameItHas) {
  TempDir dir;
  WriteDoorSysSource(dir);
  dir.Write("doorfile.kv", "OLD CALLER\r\n");
  ProcessResult result = RunKvdoor(dir, {});
  EXPECT_EQ(result.out, kDone);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(dir.Read("doorfile.kv"), kThreeLineDoor);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"DOOR.SYS", "SETUP.KV", "doorfile.kv"}));
}

TEST(DosNameDoorFile, ExactNameWinsOverItsTwin) {
  TempDir dir;
  WriteDoorSysSource(dir);
  dir.Write("DOORFILE.KV", "OLD CALLER\r\n");
  dir.Write("DoorFile.kv", "OTHER GAME\r\n");
  ASSERT_EQ(RunKvdoor(dir, {}).exitCode, 0);
  EXPECT_EQ(dir.Read("DOORFILE.KV"), kThreeLineDoor);
  EXPECT_EQ(dir.Read("DoorFile.kv"), "OTHER GAME\r\n");
}

}  // namespace
}  // namespace kvtest

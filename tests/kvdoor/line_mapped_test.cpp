// The line-mapped conversion: which line gives which value, and how lines
// of any shape are read.
#include <gtest/gtest.h>

#include <random>

#include "kvdoor_cases.h"

namespace kvtest {
namespace {
using namespace std::string_literals;

// Setup line order: name, second name, IBM, ANSI, page, baud, COM, minutes.
RunCase Convert(std::string name, const std::string& drop, const std::vector<int>& numbers, const Door& door) {
  return RunCase{std::move(name), {{"SETUP.KV", SetupFile("BBS.DAT", numbers)}, {"BBS.DAT", drop}}, {}, {}, kDone, 0,
                 DoorFile(door)};
}

const std::string kLongA(254, 'A');

class LineMapped : public testing::TestWithParam<RunCase> {};
TEST_P(LineMapped, FillsTheDoorValues) { ExpectRun(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Kvdoor, LineMapped,
    testing::Values(
        // Line trimming and line fetch.
        Convert("TrailingBlanksKept", DosLines({"   JOHN DOE  ", "2400", "COM1"}), {1, 0, 0, 0, 0, 2, 3, 0},
                {.name = "JOHN DOE  ", .com = 1}),
        Convert("LastLineWithoutLineEnd", "9600\r\nCOM1\r\nJOHN DOE", {3, 0, 0, 0, 0, 1, 2, 0},
                {.name = "JOHN DOE", .baud = 9600, .com = 1}),
        Convert("NameBeyondEndGivesLastLine", DosLines({"9600", "COM1", "LAST LINE"}), {9, 0, 0, 0, 0, 1, 2, 0},
                {.name = "LAST LINE", .baud = 9600, .com = 1}),
        Convert("NameLineNumberMaximum", DosLines({"9600", "COM1", "LAST LINE"}), {2147483647, 0, 0, 0, 0, 1, 2, 0},
                {.name = "LAST LINE", .baud = 9600, .com = 1}),
        Convert("NameFromTwoLines", DosLines({"JOHN", "DOE", "2400", "2"}), {1, 2, 0, 0, 0, 3, 4, 0},
                {.name = "JOHN DOE", .com = 2}),
        Convert("EmptySecondNameLeavesTrailingSpace", DosLines({"NIGHTOWL", "", "2400", "2"}), {1, 2, 0, 0, 0, 3, 4, 0},
                {.name = "NIGHTOWL ", .com = 2}),
        Convert("EmptyName", DosLines({"", "2400", "2"}), {1, 0, 0, 0, 0, 2, 3, 0}, {.name = "", .com = 2}),
        Convert("EmptyDropFile", "", {1, 0, 0, 0, 0, 2, 3, 0}, {.name = "", .baud = 0, .com = 0}),
        Convert("UnixLineEnds", "JOHN\n2400\n2\n", {1, 0, 0, 0, 0, 2, 3, 0}, {.name = "JOHN", .com = 2}),
        Convert("DosFileWithFinalCtrlZ", "JOHN DOE\r\n19200\r\nCOM2:\r\n\x1A", {1, 0, 0, 0, 0, 2, 3, 9},
                {.name = "JOHN DOE", .baud = 19200, .com = 2, .minutes = 2}),
        Convert("CtrlZEndsTheFile", "JOHN\r\n2400\r\n3\r\n\x1ASECRET 9600\r\n", {9, 0, 0, 0, 0, 2, 3, 0},
                {.name = "3", .com = 3}),
        // A lone CR stays in a line read as DOS text, but no text of the door file
        // holds one: a reader that ends lines at CR would take the rest of the name for
        // the values of the lines after it. Each part of the name ends at its CR.
        Convert("LoneCrEndsTheName", "JOHN\r\r\n2400\r\n3\r\n", {1, 0, 0, 0, 0, 2, 3, 0}, {.name = "JOHN", .com = 3}),
        Convert("ForgedLinesAfterCrDropped", DosLines({"Bob\r0\r0\r25\r0\r0\r9999", "Smith\rX", "2400", "COM2"}),
                {1, 2, 0, 0, 0, 3, 4, 0}, {.name = "Bob Smith", .com = 2}),
        // A line is read in pieces of 254 characters; each piece counts as a line.
        Convert("LongLineCountsTwice", DosLines({kLongA + "TAIL", "2400", "3"}), {2, 0, 0, 0, 0, 3, 4, 0},
                {.name = "TAIL", .com = 3}),
        Convert("LineOfExactly254", DosLines({kLongA, "BOB", "2400", "3"}), {1, 2, 0, 0, 0, 4, 5, 0},
                {.name = kLongA + " ", .com = 3}),
        Convert("JoinedNameCutTo255", DosLines({std::string(200, 'A'), std::string(100, 'B'), "2400", "3"}),
                {1, 2, 0, 0, 0, 3, 4, 0}, {.name = std::string(200, 'A') + " " + std::string(54, 'B'), .com = 3}),
        Convert("NulEndsTheText", "JO\0HN\r\n96\0" "00\r\n3\r\n"s, {1, 0, 0, 0, 0, 2, 3, 0},
                {.name = "JO", .baud = 96, .com = 3}),
        Convert("HighBytesAreNeitherBlankNorDigit", DosLines({"\xA0\x8E" "ZED\x1B[1m", "\xB2\xB3 9600", "\xFF" "2"}),
                {1, 0, 0, 0, 0, 2, 3, 0}, {.name = "\xA0\x8E" "ZED\x1B[1m", .baud = 9600, .com = 2}),

        // Number parsing and the flag rule.
        Convert("FlagWords", DosLines({"JOHN", "color", "no", "2400 BAUD", "COM2:", "-1", "24 lines"}),
                {1, 0, 2, 3, 7, 4, 5, 6}, {.name = "JOHN", .ansi = 0, .ibm = 1, .page = 24, .com = 2, .minutes = 1}),
        Convert("BlankLineIsYesOnlyUnderFlagRule", DosLines({"JOHN", "   ", "2400", "2"}), {1, 0, 2, 2, 2, 3, 4, 2},
                {.name = "JOHN", .ansi = 1, .ibm = 1, .page = 0, .com = 2, .minutes = 0}),
        Convert("EmptyLineAtAnsiIsYes", DosLines({"JOHN", "", "2400", "2"}), {1, 0, 0, 2, 0, 3, 4, 0},
                {.name = "JOHN", .ansi = 1, .com = 2}),
        Convert("DoorSysGraphics", DosLines({"JOHN", "NG", "7E", "MONO", "2400", "2"}), {1, 0, 2, 3, 4, 5, 6, 0},
                {.name = "JOHN", .ansi = 7, .ibm = 0, .page = 0, .com = 2}),
        Convert("DorinfoSpeedLine", DosLines({"JOHN", "19200 BAUD,N,8,1", "COM1"}), {1, 0, 0, 0, 0, 2, 3, 0},
                {.name = "JOHN", .baud = 19200, .com = 1}),
        Convert("Baud115200", DosLines({"JOHN", "115200", "1"}), {1, 0, 0, 0, 0, 2, 3, 0},
                {.name = "JOHN", .baud = 115200, .com = 1}),
        Convert("Baud123456789", DosLines({"JOHN", "123456789", "1"}), {1, 0, 0, 0, 0, 2, 3, 0},
                {.name = "JOHN", .baud = 123456789, .com = 1}),
        Convert("MoreThanNineDigitsHoldAtMaximum", DosLines({"JOHN", "99999999999", "1", "2147483648"}),
                {1, 0, 0, 0, 0, 2, 3, 4}, {.name = "JOHN", .baud = 2147483647, .com = 1, .minutes = 2147483647}),

        // Baud rate 0 means local.
        Convert("BaudZeroForcesComZero", DosLines({"JOHN", "0", "COM3"}), {1, 0, 0, 0, 0, 2, 3, 0},
                {.name = "JOHN", .baud = 0, .com = 0}),
        Convert("LocalComKeepsBaud", DosLines({"JOHN", "2400", "COM0"}), {1, 0, 0, 0, 0, 2, 3, 0},
                {.name = "JOHN", .baud = 2400, .com = 0}),

        // The LOCAL rule looks at the line before the COM line.
        Convert("LocalBeforeComLine", DosLines({"JOHN", "9600", "x", "Local", "COM2:"}), {1, 0, 0, 0, 0, 2, 5, 0},
                {.name = "JOHN", .baud = 9600, .com = 0}),
        Convert("LocalNeedsFiveLetters", DosLines({"JOHN", "9600", "x", "LOCA", "COM2:"}), {1, 0, 0, 0, 0, 2, 5, 0},
                {.name = "JOHN", .baud = 9600, .com = 2}),
        Convert("NoLocalRuleForComLineOne", DosLines({"COM3", "9600", "Localio Jones"}), {3, 0, 0, 0, 0, 2, 1, 0},
                {.name = "Localio Jones", .baud = 9600, .com = 3}),

        // The setup file itself.
        Convert("SetupFiveZeroZeroZeroZeroTwoOneZero", DosLines({"COM4", "14400", "x", "y", "JANE ROE"}),
                {5, 0, 0, 0, 0, 2, 1, 0}, {.name = "JANE ROE", .baud = 14400, .com = 4}),
        RunCase{"SetupLinesWithComments",
                {{"SETUP.KV", "BBS.DAT\nname on line 1\n0\n0\n0\n0\nbaud: 2\n3 = com\n"},
                 {"BBS.DAT", DosLines({"JOHN", "2400", "2"})}},
                {}, {}, kDone, 0, DoorFile({.name = "JOHN", .com = 2})},
        RunCase{"SetupWithCtrlZAndLineNumberTooLong",
                {{"SETUP.KV", "BBS.DAT\r\n99999999999\r\n0\r\n0\r\n0\r\n0\r\n2\r\n3\r\n\x1A" "5\r\n"},
                 {"BBS.DAT", DosLines({"JOHN", "2400", "2", "LAST"})}},
                {}, {}, kDone, 0, DoorFile({.name = "LAST", .com = 2})}),
    CaseName());

// Garbage in any line gives a well-formed door file and no failure.
TEST(LineMappedGarbage, BinaryDropFileGivesSevenWellFormedLines) {
  std::mt19937 random(4711);
  std::string garbage;
  // No Ctrl-Z, which would end the file after a few hundred bytes.
  for (int i = 0; i < 64 * 1024; ++i) {
    char c = static_cast<char>(random() & 0xFF);
    garbage.push_back(c == 0x1A ? '\0' : c);
  }
  TempDir dir;
  dir.Write("SETUP.KV", SetupFile("BBS.DAT", {3, 7, 11, 13, 17, 19, 23, 29}));
  dir.Write("BBS.DAT", garbage);
  ProcessResult result = RunKvdoor(dir, {});
  EXPECT_EQ(result.out, kDone);
  EXPECT_EQ(result.exitCode, 0);
  std::string door = dir.Read("DOORFILE.KV").value_or("");
  // Everything after the name: six numbers, each in its column and with its text.
  const char* comments[] = {"ANSI? 1=yes,0=no,-1=unknown", "IBM-Characters? 1=yes,0=no,-1=unknown",
                            "Page length, 0=unknown",       "Baud rate",
                            "COM port, 0=local",            "Time left, in minutes, -1=unlimited"};
  std::size_t end = door.size();
  for (int i = 5; i >= 0; --i) {
    std::string tail = std::string(comments[i]) + "\r\n";
    ASSERT_GE(end, tail.size() + 8) << i;
    ASSERT_EQ(door.substr(end - tail.size(), tail.size()), tail) << i;
    std::size_t lineStart = door.rfind("\r\n", end - tail.size() - 1);
    ASSERT_NE(lineStart, std::string::npos);
    std::string number = door.substr(lineStart + 2, end - tail.size() - lineStart - 2);
    EXPECT_GE(number.size(), 8u) << number;
    EXPECT_NE(number.find_first_of("0123456789"), std::string::npos) << number;
    end = lineStart + 2;
  }
  EXPECT_LE(end - 2, 255u) << "the name is at most 255 bytes";
}

}  // namespace
}  // namespace kvtest

// The PCBoard record and the GT user file, with the COM port from the
// command line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "address_sanitizer.h"
#include "kvdoor_cases.h"

namespace kvtest {
namespace {
using namespace std::string_literals;

// The setup file of these modes: only its first line, the path, is used.
const std::pair<std::string, std::string> kPathOnlySetup{"SETUP.KV", DosLines({"BBS.DAT"})};

RunCase Pcboard(std::string name, const std::string& record, const std::string& com, const Door& door) {
  return RunCase{std::move(name), {kPathOnlySetup, {"BBS.DAT", record}}, {}, {"PCBOARD2", com}, kDone, 0,
                 DoorFile(door)};
}

RunCase Gt(std::string name, const std::string& file, const std::string& com, const Door& door) {
  return RunCase{std::move(name), {kPathOnlySetup, {"BBS.DAT", file}}, {}, {"GTUSER", com}, kDone, 0, DoorFile(door)};
}

const std::string kPcboardError = kBanner + "Error reading PCBoard.SYS.\n Expecting 128 bytes!\n";
const std::string kGtError = kBanner + "Error reading GT user file:  BBS.DAT\n";
// The reasons on standard error.
std::string GtWhy(const std::string& why) {
  return "kvdoor: cannot read the GT user file BBS.DAT (line 1 of SETUP.KV): " + why + "\n";
}
const std::string kGtTooShort = GtWhy("it ends before its fifth field");
const std::string kRecord = "the PCBoard record BBS.DAT (line 1 of SETUP.KV)";
const std::string kOldDoorLine = "OLD CALLER\r\n";

// The source is missing (no file given), a folder, or holds `file`.
enum class Source { kMissing, kFolder, kFile };
RunCase Unreadable(std::string name, const std::string& mode, Source source, const std::string& out,
                   const std::string& why, const std::string& file = "") {
  RunCase c{std::move(name), {kPathOnlySetup, {"DOORFILE.KV", kOldDoorLine}}, {}, {mode, "2"}, out, 1, kOldDoorLine,
            why};
  if (source == Source::kFile) c.files.push_back({"BBS.DAT", file});
  if (source == Source::kFolder) c.folders.push_back("BBS.DAT");
  return c;
}

std::string With(std::string record, std::size_t offset, const std::string& bytes) {
  record.replace(offset, bytes.size(), bytes);
  return record;
}

class BbsRecords : public testing::TestWithParam<RunCase> {};
TEST_P(BbsRecords, FillTheDoorValues) { ExpectRun(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Kvdoor, BbsRecords,
    testing::Values(
        // PCBoard name: spaces around it go, everything else stays.
        Pcboard("PcboardNamePadded", PcboardRecord("2400", "  JOHN DOE", '1'), "2",
                {.name = "JOHN DOE", .ansi = 1, .baud = 2400, .com = 2}),
        Pcboard("PcboardNameOf27", With(PcboardRecord("2400", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0", '1'), 41, "MORE"), "2",
                {.name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0", .ansi = 1, .com = 2}),
        Pcboard("PcboardNameOfSpaces", PcboardRecord("2400", "", '1'), "2", {.name = "", .ansi = 1, .com = 2}),
        Pcboard("PcboardNameTabsStay", PcboardRecord("2400", " \tJOHN\t ", '1'), "2",
                {.name = "\tJOHN\t", .ansi = 1, .com = 2}),
        Pcboard("PcboardNulEndsName", PcboardRecord("2400", "JOHN DOE\0\0\0\0XYZ"s, '1'), "2",
                {.name = "JOHN DOE", .ansi = 1, .com = 2}),
        // So does a line end or a Ctrl-Z: the door file keeps its seven lines to the end.
        Pcboard("PcboardLineEndEndsName", PcboardRecord("2400", " JOHN DOE\r\n  X\r\n", '1'), "2",
                {.name = "JOHN DOE", .ansi = 1, .com = 2}),
        Pcboard("PcboardLfEndsName", PcboardRecord("2400", "JOHN\nDOE", '1'), "2", {.name = "JOHN", .ansi = 1, .com = 2}),
        Pcboard("PcboardCrEndsName", PcboardRecord("2400", "JOHN\rDOE", '1'), "2", {.name = "JOHN", .ansi = 1, .com = 2}),
        Pcboard("PcboardCtrlZEndsName", PcboardRecord("2400", "JOHN \x1A" "DOE", '1'), "2",
                {.name = "JOHN", .ansi = 1, .com = 2}),

        // Graphics byte: only the character 1 means ANSI.
        Pcboard("PcboardGraphicsZero", PcboardRecord("2400", "JOHN", '0'), "1", {.name = "JOHN", .ansi = 0, .com = 1}),
        Pcboard("PcboardGraphicsY", PcboardRecord("2400", "JOHN", 'Y'), "1", {.name = "JOHN", .ansi = 0, .com = 1}),
        Pcboard("PcboardGraphicsSpace", PcboardRecord("2400", "JOHN", ' '), "1", {.name = "JOHN", .ansi = 0, .com = 1}),

        // Speed: four characters, non-digits count as 0.
        Pcboard("PcboardSpeedBlankIsLocal", PcboardRecord("    ", "JOHN", '1'), "2",
                {.name = "JOHN", .ansi = 1, .baud = 0, .com = 0}),
        Pcboard("PcboardSpeedLoca", PcboardRecord("Loca", "JOHN", '1'), "2",
                {.name = "JOHN", .ansi = 1, .baud = 0, .com = 0}),
        Pcboard("PcboardSpeed300", PcboardRecord(" 300", "JOHN", '1'), "2",
                {.name = "JOHN", .ansi = 1, .baud = 300, .com = 2}),
        Pcboard("PcboardSpeedFiveDigits", PcboardRecord("14400", "", '1').replace(14, 1, " "), "2",
                {.name = "", .ansi = 1, .baud = 1440, .com = 2}),
        Pcboard("PcboardLongerFile", PcboardRecord("9600", "JOHN", '1', 300), "4",
                {.name = "JOHN", .ansi = 1, .baud = 9600, .com = 4}),

        // The COM-port argument as a C int of 16 bits.
        Pcboard("ComArgumentCom1", PcboardRecord("2400", "JOHN", '1'), "COM1", {.name = "JOHN", .ansi = 1, .com = 0}),
        Pcboard("ComArgumentNegative", PcboardRecord("2400", "JOHN", '1'), "-1", {.name = "JOHN", .ansi = 1, .com = -1}),
        Pcboard("ComArgumentPlusAndBlank", PcboardRecord("2400", "JOHN", '1'), " +7x", {.name = "JOHN", .ansi = 1, .com = 7}),
        Pcboard("ComArgumentWraps", PcboardRecord("2400", "JOHN", '1'), "70000", {.name = "JOHN", .ansi = 1, .com = 4464}),

        // GT user file.
        Gt("GtLocal", "12 JOHN DOE x Local\r\n", "2", {.name = "JOHN DOE", .baud = 0, .com = 0}),
        Gt("GtLowerLocalStillLocalByBaud", "12 JOHN DOE x local\r\n", "2", {.name = "JOHN DOE", .baud = 0, .com = 0}),
        Gt("GtDosLines", "12\r\nJOHN\r\nDOE\r\nx\r\n2400\r\n\x1A", "2", {.name = "JOHN DOE", .baud = 2400, .com = 2}),
        Gt("GtBlanksOfAnyKind", "12\tJOHN\vDOE\f x  14400/ARQ", "3", {.name = "JOHN DOE", .baud = 14400, .com = 3}),
        Gt("GtCom1Argument", "12 JOHN DOE x 2400", "COM1", {.name = "JOHN DOE", .baud = 2400, .com = 0}),
        Gt("GtSignedFieldOne", "-5 JOHN DOE x 9600", "1", {.name = "JOHN DOE", .baud = 9600, .com = 1}),
        Gt("GtFieldOneNotANumberShifts", "N MARTHA JONES flags 2400", "1", {.name = "N MARTHA", .baud = 0, .com = 0}),
        Gt("GtSignWithoutDigitsShifts", "-x JOHN DOE flags 9600", "1", {.name = "-x JOHN", .baud = 0, .com = 0}),
        Gt("GtLongWordsCut", "1 " + std::string(200, 'F') + " " + std::string(100, 'L') + " " +
                                 std::string(60, 'w') + " 1" + std::string(59, '2'),
           "1", {.name = std::string(200, 'F') + " " + std::string(53, 'L'), .baud = 2147483647, .com = 1}),
        Gt("GtNulEndsWord", "1 JO\0E DOE x 2400"s, "1", {.name = "JO DOE", .baud = 2400, .com = 1}),

        // GT user files that cannot be read: one message, nothing written.
        Unreadable("GtMissing", "GTUSER", Source::kMissing, kGtError, GtWhy("No such file or directory")),
        Unreadable("GtFolder", "GTUSER", Source::kFolder, kGtError, GtWhy("Is a directory")),
        Unreadable("GtEmpty", "GTUSER", Source::kFile, kGtError, kGtTooShort, ""),
        Unreadable("GtFourFields", "GTUSER", Source::kFile, kGtError, kGtTooShort, "12 JOHN DOE x\r\n"),
        Unreadable("GtCtrlZBeforeFieldFive", "GTUSER", Source::kFile, kGtError, kGtTooShort,
                   "12 JOHN DOE x\x1A 2400\r\n"),
        Unreadable("PcboardMissing", "PCBOARD2", Source::kMissing, kPcboardError,
                   "kvdoor: cannot read " + kRecord + ": No such file or directory\n"),
        Unreadable("PcboardFolder", "PCBOARD2", Source::kFolder, kPcboardError,
                   "kvdoor: cannot read " + kRecord + ": Is a directory\n"),
        Unreadable("Pcboard127Bytes", "PCBOARD2", Source::kFile, kPcboardError,
                   "kvdoor: " + kRecord + " is shorter than 128 bytes\n", PcboardRecord("2400", "JOHN", '1', 127))),
    CaseName());

// A GT word as long as the file is read in a fixed amount of memory: a run held to far
// less memory than the word's length (a file of holes, which costs no disk) gives the
// name and the later fields as a short word would.
TEST(GtUserFile, AWordLongerThanMemoryIsReadInFixedMemory) {
  // Half again the memory the run may have: reading it is most of this test's time.
#ifdef QN_TEST_ASAN
  constexpr off_t kWordLength = off_t{12} << 20;
#else
  constexpr off_t kWordLength = off_t{24} << 20;
#endif
  TempDir dir;
  dir.Write("SETUP.KV", DosLines({"BBS.DAT"}));
  dir.Write("BBS.DAT", "1 JOHN");
  ASSERT_EQ(::truncate((dir / "BBS.DAT").c_str(), kWordLength), 0);  // the word goes on in NULs
  std::ofstream(dir / "BBS.DAT", std::ios::binary | std::ios::app) << " DOE x 2400\r\n";

  ProcessOptions options;
#ifdef QN_TEST_ASAN
  // Its allocator refuses any one block above the limit instead.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env = {std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "max_allocation_size_mb=8"};
#else
  options.addressSpaceLimit = rlim_t{16} << 20;
#endif
  const ProcessResult result = RunKvdoor(dir, {"GTUSER", "1"}, options);
  EXPECT_EQ(result.out, kDone) << result.err;
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(dir.Read("DOORFILE.KV"), DoorFile({.name = "JOHN DOE", .baud = 2400, .com = 1}));
}

}  // namespace
}  // namespace kvtest

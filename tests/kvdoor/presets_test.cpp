// The ready setup files of kvdoor/presets/, each run on drop files written
// to the public layout of its format, remote and local callers alike.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "kvdoor_cases.h"

namespace kvtest {
namespace {

std::string Preset(const std::string& name) {
  std::ifstream file(std::string(KVDOOR_PRESETS) + "/" + name, std::ios::binary);
  if (!file) throw std::runtime_error("no preset " + name);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The lines of a sample with some of them (numbered from 1) replaced.
std::vector<std::string> With(std::vector<std::string> lines, const std::map<int, std::string>& changes) {
  for (const auto& [number, text] : changes) lines.at(number - 1) = text;
  return lines;
}

// The values that matter differ from every line near them, so a preset that
// pointed one line off would show.
const std::vector<std::string> kDoorSys52 = {
    "COM2:", "19200", "8", "1", "38400", "Y", "N", "Y", "Y",      // 1-9: port, speed, parity, node, DTE rate, flags
    "ARNOLD QUIBBLE", "SPRINGFIELD, OR", "541-555-0123", "541-555-0199", "CHEESE",  // 10-14
    "110", "42", "03/14/24", "2700", "45",                                          // 15-19: ..., seconds, minutes
    "GR", "24", "N", "1,2,3", "1", "12/31/99", "17", "Z", "3", "12", "1024",        // 20-30
    "4096", "01/01/70", "C:\\BBS\\MAIN", "C:\\BBS\\GEN", "SYSOP", "Quibbler",       // 31-36: ..., alias
    "00:00", "Y", "N", "Y", "7", "0", "03/14/24", "12:34", "11:11", "9999",         // 37-46
    "0", "250", "1200", "Hi", "3", "17"};                                           // 47-52

// The original layout: the first 31 lines, with a Y/N flag on line 5.
std::vector<std::string> DoorSys31(const std::map<int, std::string>& changes = {}) {
  std::vector<std::string> lines(kDoorSys52.begin(), kDoorSys52.begin() + 31);
  lines[4] = "Y";
  return With(lines, changes);
}

const std::vector<std::string> kDorinfo = {
    "THE QUENLOR BBS", "JANE", "SYSOP", "COM1", "19200 BAUD,N,8,1", "0",
    "ARNOLD", "QUIBBLE", "SPRINGFIELD, OR", "1", "110", "45", "-1"};

const std::vector<std::string> kDoor32 = {
    "2", "1860", "38400", "Mystic 1.12", "17", "Arnold Quibble", "Quibbler", "110", "45", "1", "3"};

const std::vector<std::string> kChainTxt = {
    "17", "QUIBBLER", "Arnold Quibble", "", "42", "M", "      0.00", "03/14/24", "80", "24", "110", "0", "0",
    "1", "1", "    2700.00", "C:\\WWIV\\GFILES\\", "C:\\WWIV\\DATA\\", "050324.LOG", "19200", "3",
    "THE QUENLOR BBS", "JANE SYSOP", "45000", "300", "0", "0", "0", "0", "8N1", "38400", "0"};

const std::vector<std::string> kCallinfo = {
    "ARNOLD QUIBBLE", "4", "SPRINGFIELD, OR", "110", "45", "COLOR", "CHEESE", "17", "2700", "08:15",
    "08:15 03-14-24", "A", "0", "0", "0", "541-555-0123", "03-14-24 08:15", "EXPERT", "Z", "03-01-24",
    "42", "0", "24", "1234", "3", "12", "8", "REMOTE", "COM2", "01-01-70", "19200", "FALSE", "MNP/ARQ",
    "03-14-24 08:15", "1", "1"};

RunCase Convert(std::string name, const std::string& preset, const std::string& dropName,
                const std::vector<std::string>& drop, const Door& door) {
  return RunCase{std::move(name), {{"SETUP.KV", Preset(preset)}, {dropName, DosLines(drop)}}, {}, {}, kDone, 0,
                 DoorFile(door)};
}

class Presets : public testing::TestWithParam<RunCase> {};
TEST_P(Presets, ConvertTheirFormat) { ExpectRun(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Kvdoor, Presets,
    testing::Values(
        Convert("DoorSys52", "DOORSYS.KV", "DOOR.SYS", kDoorSys52,
                {.name = "ARNOLD QUIBBLE", .ansi = 1, .ibm = 1, .page = 24, .baud = 19200, .com = 2, .minutes = 45}),
        Convert("DoorSys52LocalNoGraphics", "DOORSYS.KV", "DOOR.SYS",
                With(kDoorSys52, {{1, "COM0:"}, {20, "NG"}, {21, "25"}}),
                {.name = "ARNOLD QUIBBLE", .ansi = 0, .ibm = 0, .page = 25, .baud = 19200, .com = 0, .minutes = 45}),
        Convert("DoorSys31", "DOORSY31.KV", "DOOR.SYS", DoorSys31(),
                {.name = "ARNOLD QUIBBLE", .ansi = 1, .ibm = 1, .page = 24, .baud = 19200, .com = 2, .minutes = 45}),
        // A lower-case file name, as Linux BBS packages write it.
        Convert("DoorSys31LocalLowerCaseFile", "DOORSY31.KV", "door.sys", DoorSys31({{1, "COM0:"}, {2, "0"}}),
                {.name = "ARNOLD QUIBBLE", .ansi = 1, .ibm = 1, .page = 24, .baud = 0, .com = 0, .minutes = 45}),
        Convert("Dorinfo", "DORINFO1.KV", "DORINFO1.DEF", kDorinfo,
                {.name = "ARNOLD QUIBBLE", .ansi = 1, .baud = 19200, .com = 1, .minutes = 45}),
        // RemoteAccess writes a rate of 0 for a local caller.
        Convert("DorinfoLocalAscii", "DORINFO1.KV", "DORINFO1.DEF",
                With(kDorinfo, {{4, "COM0"}, {5, "0 BAUD,N,8,1"}, {10, "0"}}),
                {.name = "ARNOLD QUIBBLE", .ansi = 0, .baud = 0, .com = 0, .minutes = 45}),
        Convert("Door32Telnet", "DOOR32.KV", "DOOR32.SYS", kDoor32,
                {.name = "Quibbler", .ansi = 1, .baud = 38400, .com = 2, .minutes = 45}),
        Convert("Door32Local", "DOOR32.KV", "door32.sys", With(kDoor32, {{1, "0"}, {2, "0"}, {10, "0"}}),
                {.name = "Quibbler", .ansi = 0, .baud = 38400, .com = 0, .minutes = 45}),
        Convert("ChainTxt", "CHAINTXT.KV", "CHAIN.TXT", kChainTxt,
                {.name = "QUIBBLER", .ansi = 1, .page = 24, .baud = 19200, .com = 3, .minutes = -1}),
        // WWIV marks a local caller only by KB in place of the rate.
        Convert("ChainTxtLocal", "CHAINTXT.KV", "CHAIN.TXT", With(kChainTxt, {{15, "0"}, {20, "KB"}}),
                {.name = "QUIBBLER", .ansi = 1, .page = 24, .baud = 0, .com = 0, .minutes = -1}),
        Convert("Callinfo", "CALLINFO.KV", "CALLINFO.BBS", kCallinfo,
                {.name = "ARNOLD QUIBBLE", .ansi = 1, .page = 24, .baud = 19200, .com = 2, .minutes = 45}),
        // Wildcat names the configured port also for a local caller.
        Convert("CallinfoLocalMono", "CALLINFO.KV", "CALLINFO.BBS",
                With(kCallinfo, {{2, "5"}, {6, "MONO"}, {28, "LOCAL"}}),
                {.name = "ARNOLD QUIBBLE", .ansi = 0, .page = 24, .baud = 19200, .com = 0, .minutes = 45})),
    CaseName());

// A sysop's own copy for node 1: the preset with line 1 naming the node's
// drop file the DOS way, chosen with -f.
TEST(PresetCopies, DosPathOnLineOneWithDashF) {
  std::string setup = Preset("DOORSYS.KV");
  setup.replace(0, setup.find('\n'), "NODE1\\DOOR.SYS");
  TempDir dir;
  dir.MakeFolder("node1");
  dir.Write("NODE1.KV", setup);
  dir.Write("node1/door.sys", DosLines(kDoorSys52));
  ProcessResult result = RunKvdoor(dir, {"-f", "node1.kv"});
  EXPECT_EQ(result.out, kDone);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(dir.Read("DOORFILE.KV"),
            DoorFile({.name = "ARNOLD QUIBBLE", .ansi = 1, .ibm = 1, .page = 24, .baud = 19200, .com = 2, .minutes = 45}));
}

}  // namespace
}  // namespace kvtest

// The real KVDOOR with every file call failing in turn.
//
// Each run (the line-mapped conversion, a named setup file, PCBoard, GT) is recorded once
// through the fault seam loaded into the program: the sequence of file calls it makes.
// Then each call of that sequence fails in its turn, with a full disk, access denied, an
// I/O error, and for reads a short read (the file ends there). What the run must say, its
// exit code and DOORFILE.KV afterwards come from a small table of rules over the file's
// part in the run, written out here, not from running the program: DOORFILE.KV is either
// the old one or the whole new one, and nothing else is left in the directory.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fault_kinds.h"
#include "kvdoor_cases.h"
#include "preloaded.h"

namespace kvtest {
namespace {

using namespace qn::fault_kinds;

struct Call {
  std::string op;
  std::string file;
  bool operator==(const Call&) const = default;
};

// The part a file plays in a run.
enum class Part { Setup, NamedSetup, DropFile, Pcboard, GtUser, Output, Folder, HolderNote };

struct Result {
  std::string out;
  int exitCode;
  std::string door;  // DOORFILE.KV afterwards
  const char* kind;  // for the figures
  std::string err;   // the reason on standard error
};

const std::string kDoorBefore = DoorFile({.name = "PREVIOUS CALLER", .baud = 9600, .com = 1});

struct Scenario {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;  // DOORFILE.KV is always there, old
  std::vector<std::string> args;
  std::map<std::string, Part> parts;
  std::string converted;                   // the door file the run writes
  std::string setup;                       // the setup file the run reads
  std::map<std::string, Result> readEmpty;  // a setup or drop file whose first read finds its end
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

Result Done(const std::string& door) { return {kDone, 0, door, "converted", ""}; }
Result Stop(const std::string& lines, const char* kind, const std::string& why) {
  return {kBanner + lines, 1, kDoorBefore, kind, "kvdoor: " + why + "\n"};
}

// DOORFILE.KV and the temporary file it is written to are the output; the game folder,
// synced once the new door file is renamed into it, is only made durable; the game
// lock's note (HOLDER in KVDOOR.LCK) only informs; every other file plays the part its
// scenario gives it.
Part PartOf(const Scenario& s, const std::string& file) {
  if (file == ".") return Part::Folder;
  if (file.rfind("HOLDER", 0) == 0) return Part::HolderNote;
  return file.rfind("DOORFILE.KV", 0) == 0 ? Part::Output : s.parts.at(file);
}

// The rules. A short read at a later read of a file finds the end the run would have
// found anyway; closing a file only read loses nothing.
Result Rule(const Scenario& s, const Call& call, Fault fault, bool firstRead) {
  const Part part = PartOf(s, call.file);
  if (part == Part::Folder) return Done(s.converted);  // the door file is in place already
  // The game lock's note only tells others who holds the lock: the lock is held without it.
  if (part == Part::HolderNote) return Done(s.converted);
  // A folder that refuses a new file beside a door file that may be written: the door
  // file is rewritten in place instead.
  if (part == Part::Output && call.op == "create" && call.file != "DOORFILE.KV" && fault == Fault::AccessDenied) {
    Result inPlace = Done(s.converted);
    inPlace.kind = "door file written in place";
    return inPlace;
  }
  const std::string error = std::strerror(ErrnoOf(fault));
  if (part == Part::Output) {
    return Stop("Unable to write to DOORFILE.KV, aborting.\n", "door file not written", "cannot write DOORFILE.KV: " + error);
  }
  if (call.op == "close" || (fault == Fault::ShortRead && !firstRead)) return Done(s.converted);
  const bool readError = call.op == "read" && fault != Fault::ShortRead;
  const std::string source = call.file + " (line 1 of " + s.setup + ")";
  switch (part) {
    case Part::NamedSetup:
    case Part::Setup:
      // A -f file that cannot be opened ends the run like a missing SETUP.KV.
      if (call.op == "open") {
        return Stop("File not found:  " + call.file + ".\nPlease run your game installation program.\n", "no setup file",
                    "cannot open the setup file " + call.file + ": " + error);
      }
      if (readError) {
        return Stop("Error reading setup file:  " + call.file + "\n", "setup file unreadable",
                    "cannot read the setup file " + call.file + ": " + error);
      }
      return s.readEmpty.at(call.file);
    case Part::DropFile:
      if (call.op == "open") {
        return Stop("File not found:  " + call.file +
                        "\nSETUP.KV claims that it is your door file.\nHave you run the game's setup program?\n",
                    "no drop file", "cannot open the drop file " + source + ": " + error);
      }
      if (readError) {
        return Stop("Error reading BBS door file:  " + call.file + "\n", "drop file unreadable",
                    "cannot read the drop file " + source + ": " + error);
      }
      return s.readEmpty.at(call.file);
    case Part::Pcboard:
      return Stop("Error reading PCBoard.SYS.\n Expecting 128 bytes!\n", "PCBoard record unreadable",
                  fault == Fault::ShortRead ? "the PCBoard record " + source + " is shorter than 128 bytes"
                                            : "cannot read the PCBoard record " + source + ": " + error);
    case Part::GtUser:
      return Stop("Error reading GT user file:  " + call.file + "\n", "GT user file unreadable",
                  "cannot read the GT user file " + source + ": " +
                      (fault == Fault::ShortRead ? "it ends before its fifth field" : error));
    case Part::Output:
    case Part::Folder:
    case Part::HolderNote: break;
  }
  return {};
}

const std::string kDoorSysSetup = SetupFile("DOOR.SYS", {1, 0, 0, 2, 0, 3, 4, 5});
const std::string kDoorSysDrop = DosLines({"JOHN DOE", "GR", "2400", "COM2", "45"});
const std::string kJohn = DoorFile({.name = "JOHN DOE", .ansi = 1, .baud = 2400, .com = 2, .minutes = 45});
// A setup file read as empty names no door file.
Result NoPath(const std::string& setup) {
  return Stop("File not found:  \nSETUP.KV claims that it is your door file.\nHave you run the game's setup program?\n",
              "no drop file", "cannot open the drop file  (line 1 of " + setup + "): No such file or directory");
}

Scenario LineMappedRun() {
  Scenario s{"LineMapped", {{"SETUP.KV", kDoorSysSetup}, {"DOOR.SYS", kDoorSysDrop}}, {}, {}, kJohn, "SETUP.KV", {}};
  s.parts = {{"SETUP.KV", Part::Setup}, {"DOOR.SYS", Part::DropFile}};
  // An empty drop file: every line is the empty text, which the ANSI line's flag rule reads as 1.
  s.readEmpty = {{"SETUP.KV", NoPath("SETUP.KV")},
                 {"DOOR.SYS", Done(DoorFile({.name = "", .ansi = 1, .baud = 0, .com = 0, .minutes = 0}))}};
  return s;
}

// -f NODEB.KV: a setup file of its own; SETUP.KV beside it is never read. (No digits
// in the names: the seam writes them as '#'.)
Scenario NamedSetupFileRun() {
  Scenario s{"NamedSetupFile",
             {{"NODEB.KV", SetupFile("NODEB.SYS", {1, 0, 0, 0, 0, 2, 3, 0})},
              {"NODEB.SYS", DosLines({"JANE ROE", "9600", "1"})},
              {"SETUP.KV", kDoorSysSetup},
              {"DOOR.SYS", kDoorSysDrop}},
             {"-f", "NODEB.KV"},
             {},
             DoorFile({.name = "JANE ROE", .baud = 9600, .com = 1}),
             "NODEB.KV",
             {}};
  s.parts = {{"NODEB.KV", Part::NamedSetup}, {"NODEB.SYS", Part::DropFile}};
  s.readEmpty = {{"NODEB.KV", NoPath("NODEB.KV")}, {"NODEB.SYS", Done(DoorFile({.name = "", .baud = 0, .com = 0}))}};
  return s;
}

Scenario PcboardRun() {
  Scenario s{"Pcboard",
             {{"SETUP.KV", DosLines({"PCBOARD.SYS"})}, {"PCBOARD.SYS", PcboardRecord("9600", "JANE ROE", '1')}},
             {"PCBOARD2", "2"},
             {},
             DoorFile({.name = "JANE ROE", .ansi = 1, .baud = 9600, .com = 2}),
             "SETUP.KV",
             {}};
  s.parts = {{"SETUP.KV", Part::Setup}, {"PCBOARD.SYS", Part::Pcboard}};
  s.readEmpty = {
      {"SETUP.KV", Stop("Error reading PCBoard.SYS.\n Expecting 128 bytes!\n", "PCBoard record unreadable",
                        "cannot read the PCBoard record  (line 1 of SETUP.KV): No such file or directory")}};
  return s;
}

Scenario GtUserRun() {
  Scenario s{"GtUser",
             {{"SETUP.KV", DosLines({"GTUSER.DAT"})}, {"GTUSER.DAT", "17 JOHN DOE X 14400\r\n"}},
             {"GTUSER", "1"},
             {},
             DoorFile({.name = "JOHN DOE", .baud = 14400, .com = 1}),
             "SETUP.KV",
             {}};
  s.parts = {{"SETUP.KV", Part::Setup}, {"GTUSER.DAT", Part::GtUser}};
  s.readEmpty = {{"SETUP.KV", Stop("Error reading GT user file:  \n", "GT user file unreadable",
                                   "cannot read the GT user file  (line 1 of SETUP.KV): No such file or directory")}};
  return s;
}

std::vector<Call> ReadCalls(const std::string& path) {
  std::vector<Call> calls;
  std::ifstream in(path);
  std::string op, file;
  while (in >> op >> file) calls.push_back({op, file});
  return calls;
}

struct SeamRun {
  ProcessResult result;
  std::vector<Call> calls;
  std::optional<std::string> door;
  std::vector<std::string> names;
};

SeamRun RunWithSeam(const Scenario& s, std::optional<std::size_t> failAt = std::nullopt, Fault fault = Fault::IoError) {
  TempDir dir;
  for (const auto& [name, bytes] : s.files) dir.Write(name, bytes);
  dir.Write("DOORFILE.KV", kDoorBefore);
  TempDir logDir;  // the call log stays out of the game directory
  const std::string log = logDir / "calls";
  ProcessOptions options;
  // A program built with AddressSanitizer wants its run-time first; the seam comes first.
  options.env = {"LD_PRELOAD=" KVDOOR_FAULT_SEAM, std::string("ASAN_OPTIONS=") + qn::test::kPreloadedAsanOptions, "QN_FAULT_LOG=" + log};
  if (failAt) {
    options.env.push_back("QN_FAULT_AT=" + std::to_string(*failAt + 1));
    options.env.push_back("QN_FAULT_ERRNO=" + std::to_string(ErrnoOf(fault)));  // 0: the seam's short read
  }
  SeamRun run;
  run.result = RunKvdoor(dir, s.args, options);
  run.calls = ReadCalls(log);
  run.door = dir.Read("DOORFILE.KV");
  run.names = dir.Names();
  return run;
}

class KvdoorFaults : public testing::TestWithParam<Scenario> {};

TEST_P(KvdoorFaults, EveryCallFailsInTurnAndTheRunEndsAsTheRulesSay) {
  const Scenario& s = GetParam();
  const SeamRun clean = RunWithSeam(s);
  ASSERT_EQ(clean.result.out, kDone) << clean.result.err;
  ASSERT_EQ(clean.door, s.converted);
  ASSERT_FALSE(clean.calls.empty()) << "the fault seam saw no call";
  for (const Call& c : clean.calls) ASSERT_NO_THROW(PartOf(s, c.file)) << c.file << " plays no part";
  const std::vector<std::string> names = clean.names;

  std::map<std::pair<std::string, std::string>, int> tally;
  std::map<std::string, int> readsSoFar;
  for (std::size_t i = 0; i < clean.calls.size(); ++i) {
    const Call& call = clean.calls[i];
    const bool firstRead = call.op == "read" && readsSoFar[call.file]++ == 0;
    for (Fault fault : kFaults) {
      if (fault == Fault::ShortRead && call.op != "read") continue;
      SCOPED_TRACE("call " + std::to_string(i + 1) + " of " + std::to_string(clean.calls.size()) + ": " + call.op +
                   " " + call.file + " fails with " + NameOf(fault));
      const SeamRun r = RunWithSeam(s, i, fault);
      ASSERT_GT(r.calls.size(), i);
      ASSERT_EQ(r.calls[i], call) << "the runs went different ways before the fault";
      const Result want = Rule(s, call, fault, firstRead);
      EXPECT_EQ(r.result.out, want.out);
      EXPECT_EQ(r.result.exitCode, want.exitCode);
      EXPECT_EQ(r.result.err, want.err);
      EXPECT_EQ(r.door, want.door);
      EXPECT_EQ(r.names, names);  // no temporary file left beside it
      ++tally[{NameOf(fault), want.kind}];
      if (HasFailure()) return;
    }
  }
  std::ostringstream out;
  out << "[ figures  ] KVDOOR " << s.name << ": " << clean.calls.size() << " calls\n";
  for (const auto& [key, n] : tally) out << "[ figures  ]   " << key.first << " -> " << key.second << ": " << n << "\n";
  std::cout << out.str();
}

INSTANTIATE_TEST_SUITE_P(WholeRuns, KvdoorFaults,
                         testing::Values(LineMappedRun(), NamedSetupFileRun(), PcboardRun(), GtUserRun()),
                         [](const testing::TestParamInfo<Scenario>& p) { return p.param.name; });

}  // namespace
}  // namespace kvtest

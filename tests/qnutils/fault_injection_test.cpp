// Whole runs of QNUTILS with every file operation failing in turn.
//
// Each scripted run (a reset with edits, the names editor, the empire editor with edits
// and a deletion, the missing-file stops) is recorded once without a fault: the sequence
// of (operation, file) calls it makes. Then, for each call of that sequence and each kind
// of failure (a full disk, access denied, an I/O error, and a short read where the call is
// a read), the run is repeated from scratch with that one call failing. What the program
// must do then comes from a small table of rules (which calls it tests itself, which DOS
// code each failure becomes), not from running it: the error report with that code and
// exit code 255, or the outcome of a tested call; every window closed; and every game
// file either as it was, or wholly as the run writes it, never cut or half new.
//
// The same runs are then repeated on a real small file system that fills up at every
// stage of the run.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "data/game_data.h"
#include "dosfs/change_note.h"
#include "dosfs/temporary.h"
#include "fault_kinds.h"
#include "game_files.h"
#include "program_test_support.h"

namespace qn {
namespace {

using namespace testing_support;
namespace ex = expected;

// ---------------------------------------------------------------------------------------
// The rules.

using namespace fault_kinds;

const char* NameOf(FileOp op) {
  static const char* const names[] = {"open", "create", "read", "write", "size", "truncate", "sync", "rename",
                                      "erase", "close"};
  return names[static_cast<int>(op)];
}

struct Call {
  FileOp op;
  std::string file;
  bool operator==(const Call&) const = default;
};

std::string Describe(const Call& c) { return std::string(NameOf(c.op)) + " " + c.file; }

enum class Outcome { ErrorReport, Ignored, MissingFileStop, Completed };

const char* NameOf(Outcome o) {
  switch (o) {
    case Outcome::ErrorReport: return "error report, exit 255";
    case Outcome::Ignored: return "ignored, the run goes on";
    case Outcome::MissingFileStop: return "missing-file stop, exit 1";
    case Outcome::Completed: return "full disk, completed in place or after erasing";
  }
  return "?";
}

struct Expected {
  Outcome outcome;
  int code = 0;  // the error report's number
};

// The DOS code a failed call ends the program with. Opening, creating, renaming and
// erasing report what the system said; a failed transfer is a read or a write error,
// whatever the cause.
int CodeOf(FileOp op, Fault f) {
  switch (op) {
    case FileOp::Open:
    case FileOp::Create:
    case FileOp::Rename:
    case FileOp::Erase: return f == Fault::FullDisk ? 101 : 5;
    case FileOp::Read:
    case FileOp::Size: return 100;
    case FileOp::Write:
    case FileOp::Truncate:
    case FileOp::Sync:
    case FileOp::Close: return 101;
  }
  return -1;
}

// The calls whose outcome the program tests: a reset ignores a file it cannot erase; the
// empire editor stops for a settings or empire file it cannot open; a deletion finds no
// reports to blank in a reports file it cannot open. Every other failure is the error report.
Expected Rule(const Call& c, Fault f) {
  if (c.op == FileOp::Erase) return {Outcome::Ignored};
  if (c.op == FileOp::Open && (c.file == "GAMESET.QN" || c.file == "EMPIRES.QN")) return {Outcome::MissingFileStop};
  if (c.op == FileOp::Open && c.file == "REPORTS.QN") return {Outcome::Ignored};
  return {Outcome::ErrorReport, CodeOf(c.op, f)};
}

using Files = std::map<std::string, Bytes>;

// Where a whole-file rewrite's copy beside the file begins: its create, write, sync and
// close. No other writer syncs.
bool StartsStagedCopy(const std::vector<Call>& calls, std::size_t j) {
  if (j + 3 >= calls.size() || calls[j].op != FileOp::Create) return false;
  const std::string& f = calls[j].file;
  return calls[j + 1] == Call{FileOp::Write, f} && calls[j + 2] == Call{FileOp::Sync, f} &&
         calls[j + 3] == Call{FileOp::Close, f};
}

// A full disk that the run gets past: the copy of a file that keeps its size, which is
// then rewritten in place; or any of a reset's four copies (the last four before its
// erases), which it stages again once it has erased the old game's files.
bool CompletesOnFullDisk(const std::vector<Call>& calls, std::size_t i, const Files& before, const Files& after) {
  // The reset's erases come after the note of its change, itself written like a copy.
  std::size_t firstErase = calls.size();
  for (std::size_t j = 0; j < calls.size(); ++j)
    if (calls[j].op == FileOp::Erase || calls[j].file == dosfs::kChangeNoteFile) {
      firstErase = j;
      break;
    }
  if (firstErase < calls.size() && i < firstErase) {
    int copies = 0;
    for (std::size_t j = firstErase; j-- > 0 && copies < 4;) {
      if (!StartsStagedCopy(calls, j)) continue;
      ++copies;
      if (copies == 4 && i >= j) return true;
    }
  }
  const Call& c = calls[i];
  if (c.op != FileOp::Write && c.op != FileOp::Sync && c.op != FileOp::Close) return false;
  const std::size_t back = c.op == FileOp::Write ? 1 : c.op == FileOp::Sync ? 2 : 3;
  if (i < back) return false;
  const std::size_t start = i - back;
  if (!StartsStagedCopy(calls, start) || calls[start].file != c.file) return false;
  const auto old = before.find(c.file), now = after.find(c.file);
  return old != before.end() && now != after.end() && old->second.size() == now->second.size();
}

std::string MessageOf(int code) {
  switch (code) {
    case 5: return "File access denied.";
    case 100: return "Disk read error.";
    case 101: return "Disk write error.";
  }
  return "?";
}

// The file is there and its open failed: the log line must not send the sysop to a reset.
std::string LogLineFor(const std::string& file, Fault fault) {
  const int code = fault == Fault::FullDisk ? 101 : 5;
  return file + " cannot be opened (DOS error " + std::to_string(code) +
         ")!!  *FATAL ERROR*  Check its owner and permissions; do not reset, the game is in it\r\n";
}

// ---------------------------------------------------------------------------------------
// The scripted runs.

// Keys of a run, each one typed only once the program waits for it: whatever ends the
// run early (an error report that waits for a key) sees no key typed ahead.
struct Script {
  std::vector<Key> keys;
  Script& Press(Key k) {
    keys.push_back(k);
    return *this;
  }
  Script& Pick(int item) {
    Press(keys::Home);
    for (int i = 1; i < item; ++i) Press(keys::Down);
    return Press(keys::Enter);
  }
  Script& Line(std::string_view text) {
    for (char c : text) Press(keys::Char(static_cast<uint8_t>(c)));
    return Press(keys::Enter);
  }
};

struct Scenario {
  std::string name;
  Files files;
  std::vector<std::pair<std::string, std::string>> links;  // a second name, the file it names
  Script script;
  int exitCode = 0;                     // of the run without a fault
  std::set<std::string> changed;        // the files that run must change, make or remove
  std::set<std::string> erasable;       // files a reset erases, so may be gone after a failure
  std::string keptLog;                  // ERRORS.LOG as a new line finds it (cut at a Ctrl-Z)
  Files between;                        // a state a file may be left in between old and new
};

inline void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

Scenario ResetWithEdits() {
  Scenario s;
  s.name = "ResetWithEdits";
  Bytes names = ex::DefaultNamesFile();
  ex::Put16(names, ex::names::kTurnsPerDay, 9);
  Bytes empires = ex::NewEmpiresFile(9, 2, 10);
  ex::Put32(empires, ex::Slot('B') + 62, 7);
  s.files = {{"QN6REG.DAT", names},         {"EMPIRES.QN", empires},          {"GAMESET.QN", ex::NewGamesetFile(77)},
             {"EVENTS.QN", Bytes(285 * 3, 1)}, {"EVENTS2.QN", Bytes(100, 2)}, {"MESSAGES.QN", Bytes(1731 * 2, 3)},
             {"REPORTS.QN", Bytes(1220, 4)}};
  // Turns per day; the bank's name in the names editor, saved there; "Save & Quit".
  s.script.Pick(kReset).Press(keys::Char('y')).Pick(1).Line("20");
  s.script.Pick(8).Pick(2).Line("First Bank").Pick(17);
  s.script.Pick(9).Pick(kQuit);
  s.changed = {"QN6REG.DAT", "EMPIRES.QN", "GAMESET.QN", "EVENTS.QN", "EVENTS2.QN", "MESSAGES.QN", "REPORTS.QN"};
  s.erasable = {"EVENTS.QN", "EVENTS2.QN", "MESSAGES.QN", "REPORTS.QN"};
  return s;
}

// QN6REG.DAT with a second hard link is rewritten in place.
Scenario NamesEditorInPlace() {
  Scenario s;
  s.name = "NamesEditorInPlace";
  s.files = {{"QN6REG.DAT", ex::DefaultNamesFile()}};
  s.links = {{"QN6REG.LNK", "QN6REG.DAT"}};
  s.script.Pick(kNamesEditor).Pick(3).Line("Troopers").Pick(17).Pick(kQuit);
  s.changed = {"QN6REG.DAT", "QN6REG.LNK"};
  return s;
}

// A player in slot C with reports of their own; messages already posted.
Scenario EmpireEditorWithDeletion() {
  Scenario s;
  s.name = "EmpireEditorWithDeletion";
  Bytes empires = ex::NewEmpiresFile(5, 2, 10);
  ex::Put32(empires, ex::Slot('C') + 62, 7);
  ex::PutCounted(empires, ex::Slot('C'), "Carol");
  ex::PutCounted(empires, ex::Slot('C') + 31, "Cathay");
  Bytes reports;
  for (int32_t owner : {7, 0, 7}) {
    Bytes r(ex::kReportSize, static_cast<uint8_t>(0x30 + owner));
    ex::Put32(r, 0, owner);
    reports.insert(reports.end(), r.begin(), r.end());
  }
  s.files = {{"QN6REG.DAT", ex::DefaultNamesFile()},  {"EMPIRES.QN", empires},
             {"GAMESET.QN", ex::NewGamesetFile(1000)}, {"MESSAGES.QN", Bytes(ex::kMessageSize, 9)},
             {"REPORTS.QN", reports}};
  Script& k = s.script;
  k.Pick(kFullEditor).Press(keys::Enter).Press(keys::Enter);  // "Select Empire", slot A
  k.Pick(4).Line("42");                                       // the score
  k.Pick(15).Pick(5).Line("300").Pick(1);                     // strong forces
  k.Pick(16).Pick(4).Line("77").Pick(1);                      // territory C
  k.Pick(1);
  k.Press(keys::Enter).Press(keys::Down).Press(keys::Enter);  // slot C
  k.Pick(17).Press(keys::Char('y')).Pick(1);                  // DELETE PLAYER
  k.Pick(2).Pick(kQuit);                                      // "End Program", "Quit"
  s.changed = {"EMPIRES.QN", "MESSAGES.QN", "REPORTS.QN"};
  return s;
}

// EMPIRES.QN missing: the stop appends to an ERRORS.LOG that ends in a Ctrl-Z, its new
// line reaching past the log's first 4 KB.
Scenario MissingEmpiresFile() {
  Scenario s;
  s.name = "MissingEmpiresFile";
  for (int i = 0; i < 408; ++i) s.keptLog += "OLD LINE\r\n";
  s.files = {{"QN6REG.DAT", ex::DefaultNamesFile()},
             {"GAMESET.QN", ex::NewGamesetFile(1000)},
             {"ERRORS.LOG", BytesOf(s.keptLog + "\x1A")}};
  s.script.Pick(kFullEditor);
  s.exitCode = kMissingFileExitCode;
  s.changed = {"ERRORS.LOG"};
  s.between = {{"ERRORS.LOG", BytesOf(s.keptLog)}};  // cut at the Ctrl-Z, the line not added
  return s;
}

// An empty directory: the names file is made with the defaults at start, and the stop
// makes ERRORS.LOG.
Scenario EmptyDirectory() {
  Scenario s;
  s.name = "EmptyDirectory";
  s.script.Pick(kFullEditor);
  s.exitCode = kMissingFileExitCode;
  s.changed = {"QN6REG.DAT", "ERRORS.LOG"};
  s.between = {{"ERRORS.LOG", Bytes{}}};  // made, but its line could not be written
  return s;
}

// ---------------------------------------------------------------------------------------
// Running them.

struct RunResult {
  int exitCode = -1;
  bool hung = false;  // waited for a key the script does not give
  std::vector<Call> calls;
  Files files;
  std::string codeLine, messageLine;  // of the last screen
  bool windowsClosed = false;
  std::size_t heapBlocks = 0;
  bool finishedChange = false;  // the next run found a change to finish
};

struct Injection {
  std::size_t at;  // index in the recorded sequence
  Fault fault;
};

void Prepare(const ProgramRun& run, const Scenario& s) {
  for (const auto& [name, bytes] : s.files) WriteBytes(run.dir / name, bytes);
  for (const auto& [second, file] : s.links) std::filesystem::create_hard_link(run.dir / file, run.dir / second);
}

void Collect(ProgramRun& run, RunResult& r, const std::set<std::string>& ignore = {}) {
  for (const auto& [name, bytes] : run.Files())
    if (!ignore.count(name)) r.files[name] = bytes;
  r.codeLine = run.ReportLine(2);
  r.messageLine = run.ReportLine(4);
  r.windowsClosed = run.app.kit.TopWindow == nullptr;
  r.heapBlocks = run.m.heap.blocksInUse();
}

int Execute(ProgramRun& run, const Scenario& s, RunResult& r) {
  for (const Key& k : s.script.keys) {
    run.term.Later();
    run.term.Press(k);
  }
  // For an error report that comes after the script's last key.
  run.term.Later();
  run.term.Press(keys::Enter);
  try {
    return run.Run();
  } catch (const ScriptExhausted&) {
    r.hung = true;
    return -1;
  }
}

// A run that failed after the note of its change was written leaves that note; the next
// run that takes the game lock finishes the change before anything else. The files are
// judged as that run finds them.
void FinishAsTheNextRunWould(ProgramRun& run, RunResult& r) {
  const dosfs::UnfinishedChange change = dosfs::FinishUnfinishedChange(dosfs::OpenGameDir(run.dir.path()));
  r.finishedChange = change.found;
  EXPECT_EQ(change.problem, "");
}

// One run; with an injection, that call fails. A short read cuts the file one byte short
// just before the read, as an earlier crash would have left it, so the read itself comes
// up short; `cut` then holds what the file was cut to.
RunResult RunScenario(const Scenario& s, std::optional<Injection> injection = std::nullopt,
                      std::optional<std::pair<std::string, Bytes>>* cut = nullptr) {
  ProgramRun run;
  Prepare(run, s);
  RunResult r;
  run.app.game.files.inject = [&](FileOp op, std::string_view name) {
    r.calls.push_back({op, std::string(name)});
    if (!injection || r.calls.size() != injection->at + 1) return 0;
    if (injection->fault != Fault::ShortRead) return ErrnoOf(injection->fault);
    const auto path = run.dir / std::string(name);
    const auto size = std::filesystem::file_size(path);
    if (size > 0) std::filesystem::resize_file(path, size - 1);
    if (cut) *cut = std::make_pair(std::string(name), ReadBytes(path));
    return 0;
  };
  r.exitCode = Execute(run, s, r);
  FinishAsTheNextRunWould(run, r);
  Collect(run, r);
  return r;
}

std::optional<Bytes> Find(const Files& files, const std::string& name) {
  const auto it = files.find(name);
  return it == files.end() ? std::nullopt : std::optional<Bytes>(it->second);
}

// What is wrong with a file a run left, given its bytes before the run and after the run
// without a fault; empty when nothing is. A file is acceptable when it holds either; the
// message file may also hold whole notices of the run appended to its old bytes; the
// reports file may have each report as it was or as blanked; a file a reset erases may
// be gone.
std::string Judge(const std::string& name, const std::optional<Bytes>& now, const std::optional<Bytes>& before,
                  const std::optional<Bytes>& after, const std::optional<Bytes>& between, bool erasable) {
  if (now == before || now == after || (between && now == between)) return {};
  if (!now) return erasable ? std::string() : "is gone";
  if (!before || !after) return "is neither its old nor its new self (" + std::to_string(now->size()) + " bytes)";
  if (name == "MESSAGES.QN" && now->size() > before->size() && now->size() < after->size() &&
      (now->size() - before->size()) % ex::kMessageSize == 0 &&
      std::equal(now->begin(), now->end(), after->begin())) {
    return {};
  }
  if (name == "REPORTS.QN" && now->size() == before->size() && after->size() >= before->size()) {
    bool whole = true;
    for (std::size_t at = 0; at < now->size() && whole; at += ex::kReportSize) {
      const std::size_t n = std::min(ex::kReportSize, now->size() - at);
      const auto part = [&](const Bytes& b) { return Bytes(b.begin() + at, b.begin() + at + n); };
      whole = part(*now) == part(*before) || part(*now) == part(*after);
    }
    if (whole) return {};
  }
  return "holds a mix of old and new bytes or is cut (" + std::to_string(now->size()) + " bytes)";
}

// A failed save of the empire editor names in ERRORS.LOG the empires whose edits it lost;
// that line alone is taken off here (when it is right), and the files judged as usual.
Files WithoutLostEditsLine(Files files, const Files& before, int code) {
  const auto log = files.find("ERRORS.LOG");
  if (log == files.end()) return files;
  const std::string kept = before.count("ERRORS.LOG") ? std::string(before.at("ERRORS.LOG").begin(), before.at("ERRORS.LOG").end()) : "";
  const std::string text(log->second.begin(), log->second.end());
  const std::string head = kept + "Save failed (error " + std::to_string(code) + ")!!  Edits NOT saved, tell the players of: ";
  if (text.starts_with(head) && text.ends_with("\r\n") && text.find("\r\n", head.size()) == text.size() - 2) {
    if (kept.empty()) {
      files.erase(log);
    } else {
      log->second = before.at("ERRORS.LOG");
    }
  }
  return files;
}

std::string JudgeAll(const Files& now, const Files& before, const Files& after, const Scenario& s) {
  std::set<std::string> names;
  for (const Files* f : {&now, &before, &after})
    for (const auto& [name, bytes] : *f) names.insert(name);
  std::string problems;
  for (const std::string& name : names) {
    if (!before.count(name) && !after.count(name)) {
      problems += name + " should not be there; ";
      continue;
    }
    const std::string p = Judge(name, Find(now, name), Find(before, name), Find(after, name), Find(s.between, name),
                                s.erasable.count(name));
    if (!p.empty()) problems += name + " " + p + "; ";
  }
  return problems;
}

// The files after a tested call: what the program does instead is known exactly.
Files ExpectedAfterTestedCall(const Scenario& s, const Call& c, Fault fault, Outcome outcome, const Files& before,
                              const Files& after) {
  if (outcome == Outcome::MissingFileStop) {
    // Nothing but start-up writes before the editor loads: the names file is as start-up
    // left it, everything else as it was, and the log has the line.
    Files files = before;
    if (const auto names = Find(after, "QN6REG.DAT")) files["QN6REG.DAT"] = *names;
    files["ERRORS.LOG"] = BytesOf(s.keptLog + LogLineFor(c.file, fault));
    return files;
  }
  // Ignored: the run goes on; the file the call was for keeps its old bytes unless the run
  // writes it anew later (a reset replaces EVENTS.QN whether erased or not).
  Files files = after;
  if (c.op != FileOp::Erase || !after.count(c.file)) {
    if (const auto old = Find(before, c.file)) files[c.file] = *old;
  }
  return files;
}

// Counts per kind of failure and outcome, printed for the record of the last run.
using Tally = std::map<std::pair<std::string, std::string>, int>;

void Print(const std::string& title, const Tally& tally) {
  std::ostringstream out;
  out << "[ figures  ] " << title << "\n";
  for (const auto& [key, n] : tally) out << "[ figures  ]   " << key.first << " -> " << key.second << ": " << n << "\n";
  std::cout << out.str();
}

class FaultInjection : public ::testing::TestWithParam<Scenario> {};

TEST_P(FaultInjection, EveryCallFailsInTurnAndTheRunEndsAsTheRulesSay) {
  const Scenario& s = GetParam();
  const RunResult clean = RunScenario(s);
  ASSERT_FALSE(clean.hung);
  ASSERT_EQ(clean.exitCode, s.exitCode);
  ASSERT_FALSE(clean.calls.empty());
  Files before = s.files;
  for (const auto& [second, file] : s.links) before[second] = s.files.at(file);
  // The run without a fault does its work, so that "new" below means something.
  for (const auto& name : s.changed) EXPECT_NE(Find(clean.files, name), Find(before, name)) << name;

  Tally tally;
  for (std::size_t i = 0; i < clean.calls.size(); ++i) {
    const Call& call = clean.calls[i];
    for (Fault fault : kFaults) {
      if (fault == Fault::ShortRead && call.op != FileOp::Read) continue;
      SCOPED_TRACE("call " + std::to_string(i + 1) + " of " + std::to_string(clean.calls.size()) + ": " +
                   Describe(call) + " fails with " + NameOf(fault));
      std::optional<std::pair<std::string, Bytes>> cut;
      const RunResult r = RunScenario(s, Injection{i, fault}, &cut);
      ASSERT_GT(r.calls.size(), i);
      ASSERT_EQ(r.calls[i], call) << "the runs went different ways before the fault";
      ASSERT_FALSE(r.hung);

      const Expected want = fault == Fault::FullDisk && CompletesOnFullDisk(clean.calls, i, before, clean.files)
                                ? Expected{Outcome::Completed}
                                : Rule(call, fault);
      Files old = before;
      if (cut) {  // the file as the "crash" left it, under each of its names
        old[cut->first] = cut->second;
        for (const auto& [second, file] : s.links)
          if (file == cut->first) old[second] = cut->second;
      }
      switch (want.outcome) {
        case Outcome::ErrorReport:
          EXPECT_EQ(r.exitCode, 255);
          EXPECT_EQ(r.codeLine, "Error code=" + std::to_string(want.code) + ".");
          EXPECT_EQ(r.messageLine, MessageOf(want.code));
          EXPECT_EQ(JudgeAll(WithoutLostEditsLine(r.files, old, want.code), old, clean.files, s), "");
          break;
        case Outcome::Ignored:
          EXPECT_EQ(r.exitCode, s.exitCode);
          EXPECT_EQ(r.files, ExpectedAfterTestedCall(s, call, fault, want.outcome, old, clean.files));
          break;
        case Outcome::MissingFileStop:
          EXPECT_EQ(r.exitCode, kMissingFileExitCode);
          EXPECT_EQ(r.files, ExpectedAfterTestedCall(s, call, fault, want.outcome, old, clean.files));
          break;
        case Outcome::Completed:
          EXPECT_EQ(r.exitCode, s.exitCode);
          EXPECT_EQ(r.files, clean.files);
          break;
      }
      EXPECT_TRUE(r.windowsClosed);
      EXPECT_EQ(r.heapBlocks, 0u);
      ++tally[{NameOf(fault), NameOf(want.outcome)}];
      if (::testing::Test::HasFailure()) return;  // one broken rule is enough to read
    }
  }
  Print(s.name + ": " + std::to_string(clean.calls.size()) + " calls", tally);
}

// The same runs on a real file system that is full: a tmpfs with less free space each
// time, from none up to what the run needs. Each run ends either as it does with room
// enough, or with a full-disk error report and every file whole.
TEST_P(FaultInjection, ARealFullDiskAtEveryStage) {
  const Scenario& s = GetParam();
  const RunResult clean = RunScenario(s);
  ASSERT_EQ(clean.exitCode, s.exitCode);
  Files before = s.files;
  for (const auto& [second, file] : s.links) before[second] = s.files.at(file);

  Tally tally;
  constexpr std::size_t kPage = 4096;
  bool completed = false;
  for (std::size_t free = 0; !completed && free <= 64 * kPage; free += kPage) {
    SCOPED_TRACE(std::to_string(free) + " bytes free");
    ProgramRun run;
    SmallFileSystem disk(run.dir.path(), 512 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    Prepare(run, s);
    disk.LeaveFree(free);
    RunResult r;
    r.exitCode = Execute(run, s, r);
    FinishAsTheNextRunWould(run, r);
    Collect(run, r, {"FILLER"});
    ASSERT_FALSE(r.hung);
    EXPECT_TRUE(r.windowsClosed);
    completed = r.exitCode == s.exitCode;
    if (completed) {
      EXPECT_EQ(r.files, clean.files);
      ++tally[{"full disk (real)", "the run completes"}];
    } else {
      EXPECT_EQ(r.exitCode, 255);
      EXPECT_EQ(r.codeLine, "Error code=101.");
      EXPECT_EQ(JudgeAll(WithoutLostEditsLine(r.files, before, 101), before, clean.files, s), "");
      ++tally[{"full disk (real)", NameOf(Outcome::ErrorReport)}];
    }
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_TRUE(completed) << "no run had room enough";
  Print(s.name + ", real full disk", tally);
}

// A reset and the empire editor's save killed outright (no destructor, no handler runs)
// at every call of the run, then the next run: the files that change together are all
// old or all new, never a mix, and each file is whole. Before the next run, an unfinished
// change is there to be named.
TEST(KilledRuns, AResetAndTheEmpireEditorsSaveAreAllOrNothingAtEveryStep) {
  const struct {
    Scenario scenario;
    std::set<std::string> together;
  } runs[] = {
      {ResetWithEdits(), {"EMPIRES.QN", "GAMESET.QN", "EVENTS.QN", "EVENTS2.QN", "MESSAGES.QN", "REPORTS.QN"}},
      {EmpireEditorWithDeletion(), {"EMPIRES.QN", "GAMESET.QN"}},
  };
  for (const auto& [s, together] : runs) {
    SCOPED_TRACE(s.name);
    const RunResult clean = RunScenario(s);
    ASSERT_EQ(clean.exitCode, s.exitCode);
    ASSERT_FALSE(clean.finishedChange);
    int finished = 0;
    for (std::size_t kill = 0; kill < clean.calls.size(); ++kill) {
      SCOPED_TRACE("killed at call " + std::to_string(kill + 1) + " of " + std::to_string(clean.calls.size()) + ": " +
                   Describe(clean.calls[kill]));
      ProgramRun run;
      Prepare(run, s);
      const pid_t pid = ::fork();
      if (pid == 0) {
        std::size_t calls = 0;
        run.app.game.files.inject = [&](FileOp, std::string_view) {
          if (calls++ == kill) ::_exit(9);
          return 0;
        };
        RunResult r;
        (void)Execute(run, s, r);
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
      const bool noted = dosfs::FindUnfinishedChange(dosfs::OpenGameDir(run.dir.path())).found;
      // `check`, before the next run, names it.
      std::ostringstream checkOut, checkErr;
      const int checked = RunCommandLine({"-C", run.dir.path().string(), "check"}, CommandOutput{checkOut, checkErr},
                                         [](const std::filesystem::path&) { return -1; });
      const bool named = checkOut.str().find("QNCHANGE.JNL: an unfinished change of ") != std::string::npos;
      EXPECT_EQ(named, noted) << checkOut.str();
      if (noted) {
        EXPECT_EQ(checked, 1);
      }
      RunResult r;
      FinishAsTheNextRunWould(run, r);
      EXPECT_EQ(r.finishedChange, noted);
      finished += noted ? 1 : 0;
      Collect(run, r);
      // Staged copies of a run killed before its note are no part of the game: the next
      // rewrite of their file removes them once they are stale.
      std::erase_if(r.files, [](const auto& file) { return dosfs::IsTemporaryName(file.first); });
      EXPECT_EQ(JudgeAll(r.files, s.files, clean.files, s), "");
      bool allOld = true, allNew = true;
      for (const std::string& name : together) {
        allOld = allOld && Find(r.files, name) == Find(s.files, name);
        allNew = allNew && Find(r.files, name) == Find(clean.files, name);
      }
      EXPECT_TRUE(allOld || allNew) << "the game is neither the old one nor the new one";
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(finished, 0) << "no kill fell within the change";
  }
}

INSTANTIATE_TEST_SUITE_P(WholeRuns, FaultInjection,
                         ::testing::Values(ResetWithEdits(), NamesEditorInPlace(), EmpireEditorWithDeletion(),
                                           MissingEmpiresFile(), EmptyDirectory()),
                         [](const ::testing::TestParamInfo<Scenario>& p) { return p.param.name; });

}  // namespace
}  // namespace qn

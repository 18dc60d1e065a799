// Game files whose names on disk differ in letter case from the DOS names the program
// uses: a game directory copied over from DOS.
#include <gtest/gtest.h>

#include "data/game_data.h"
#include "data/game_state.h"
#include "game_files.h"
#include "dosfs/dos_names.h"
#include "dosfs/folder_lock.h"
#include "program_test_support.h"

namespace qn {
namespace {

using namespace testing_support;
namespace ex = expected;

// The entries of `dir` by name, but for `leftOut`.
std::vector<std::string> Names(const std::filesystem::path& dir, const std::string& leftOut = "") {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename() != leftOut) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DosNames, TheExactNameWinsThenAnyCaseThenTheNameAsGiven) {
  struct Case {
    std::vector<std::string> onDisk;
    std::string found;
  };
  const Case cases[] = {
      {{"EMPIRES.QN", "empires.qn"}, "EMPIRES.QN"},
      {{"empires.qn"}, "empires.qn"},
      {{"Empires.Qn", "empires.qn"}, "Empires.Qn"},  // no exact name: the first in byte order
      {{"EMPIRES.QNX", "EMPIRES"}, "EMPIRES.QN"},    // nothing matches: the name as given
      {{"émpires.qn"}, "EMPIRES.QN"},                 // only a-z fold
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const std::string& name : c.onDisk) WriteBytes(dir / name, Bytes{1});
    EXPECT_EQ(dosfs::FindDosName(dir.path().string(), "EMPIRES.QN"), (dir / c.found).string()) << c.onDisk.front();
  }
  EXPECT_TRUE(dosfs::SameDosName("errors.log", "ERRORS.LOG"));
  EXPECT_FALSE(dosfs::SameDosName("ERRORS.LOG", "ERRORS.LO"));
}

// A reset over a game whose files carry lower-case names rewrites them under their own
// names, erases the old ones, and makes no second set in upper case.
TEST(DosNames, AResetKeepsTheNamesTheFilesHave) {
  ProgramRun run;
  Bytes names = ex::DefaultNamesFile();
  ex::Put16(names, ex::names::kTurnsPerDay, 9);
  WriteBytes(run.dir / "qn6reg.dat", names);
  WriteBytes(run.dir / "empires.qn", Bytes(28350, 1));
  WriteBytes(run.dir / "GameSet.Qn", Bytes(690, 2));
  WriteBytes(run.dir / "events.qn", Bytes(285 * 2, 3));
  WriteBytes(run.dir / "Messages.Qn", Bytes(1731, 4));
  WriteBytes(run.dir / "reports.qn", Bytes(1220, 5));
  WriteBytes(run.dir / "events2.qn", Bytes(10, 6));
  Pick(run.term, kReset);
  run.term.Press(keys::Char('y'));
  Pick(run.term, kSaveAndQuit);
  Pick(run.term, kQuit);
  ASSERT_EQ(run.Run(), 0);

  // The game lock's folder has the name installed door entries use, whatever the others'.
  EXPECT_EQ(Names(run.dir.path()),
            (std::vector<std::string>{"CHANGES.LOG", "GameSet.Qn", "KVDOOR.LCK", "empires.qn", "events.qn", "qn6reg.dat"}));
  EXPECT_EQ(run.File("qn6reg.dat"), names);
  EXPECT_EQ(run.File("empires.qn"), ex::NewEmpiresFile(9, 2, 10));
  EXPECT_EQ(run.File("GameSet.Qn"), ex::NewGamesetFile(1000));
  EXPECT_EQ(run.File("events.qn"), ex::NewEventsFile(5));
}

// Loading finds lower-case files, and the missing-file stop appends to the log it finds.
TEST(DosNames, GameDataAndTheErrorLogAreFoundInAnyCase) {
  TempDir dir;
  HeadlessTerminal term;
  Machine machine{term};
  GameState state{DosFiles{dir.path()}};
  WriteBytes(dir / "gameset.qn", ex::NewGamesetFile(5));
  WriteBytes(dir / "Errors.Log", ex::Bytes{'o', 'l', 'd', '\r', '\n'});
  try {
    LoadGameData(state, machine.console);
  } catch (const ProgramHalt&) {
  }
  EXPECT_EQ(state.settings.Get(SettingsRecord::kCurrentMarketLand), 5);
  // Nothing new but the writers' lock's entry where the system needs one.
  EXPECT_EQ(Names(dir.path(), dosfs::kWritersLockEntry), (std::vector<std::string>{"Errors.Log", "gameset.qn"}));
  const Bytes log = ReadBytes(dir / "Errors.Log");
  EXPECT_EQ(std::string(log.begin(), log.end()), "old\r\nEMPIRES.QN missing!!  *FATAL ERROR*  Run QNUTILS and Reset\r\n");
}

}  // namespace
}  // namespace qn

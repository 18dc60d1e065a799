// Whole-file rewrites in a game directory shared by a group, as a sysop who is not root
// does them: the files stay the game's, a read-only folder still works, links stay links.
//
// The tests run as root (in CI), and each rewrite runs in a child process that has
// become an ordinary user first.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "empire_test_support.h"
#include "game_files.h"
#include "other_users.h"
#include "program_test_support.h"

namespace qn {
namespace {

using namespace testing_support;
namespace ex = expected;

constexpr int kNamesQuitAndSave = 17;
constexpr uid_t kGameUser = 4201, kSysop = 4202, kOtherMember = 4203;
constexpr gid_t kGameGroup = 4300;

// Runs `body` in a child process as `uid` (primary group its own number, member of the
// game's group) and gives its result: 0, the run-time error number, or 250 and up when
// the child could not become that user or the body threw something else.
int RunAs(uid_t uid, const std::function<int()>& body) {
  return RunAsUser(uid, kGameGroup, [&] {
    try {
      return body();
    } catch (const RunError& e) {
      return e.code();
    }
  });
}

struct SharedDirTest : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "switching users needs root";
  }
  static struct stat Stat(const std::filesystem::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st;
  }
  static void Own(const std::filesystem::path& p, uid_t uid, gid_t gid, mode_t mode) {
    ASSERT_EQ(::chown(p.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(p.c_str(), mode), 0);
  }
  int ReplaceAs(uid_t uid, const std::string& name, const Bytes& contents) {
    return RunAs(uid, [&] {
      DosFiles(dir.path()).Replace(name, contents);
      return 0;
    });
  }
};

struct GameFile {
  const char* name;
  std::size_t size;
};
constexpr GameFile kGameFiles[] = {{"QN6REG.DAT", 4319}, {"GAMESET.QN", 690}, {"EMPIRES.QN", 28350}};

TEST_F(SharedDirTest, ARewriteBySysopLeavesTheFileTheGames) {
  Own(dir.path(), kGameUser, kGameGroup, 02775);
  for (const GameFile& f : kGameFiles) {
    SCOPED_TRACE(f.name);
    WriteBytes(dir / f.name, Bytes(f.size, 1));
    Own(dir / f.name, kGameUser, kGameGroup, 0664);
    EXPECT_EQ(ReplaceAs(kSysop, f.name, Bytes(f.size, 2)), 0);
    EXPECT_EQ(ReadBytes(dir / f.name), Bytes(f.size, 2));
    const struct stat st = Stat(dir / f.name);
    EXPECT_EQ(st.st_uid, kGameUser);
    EXPECT_EQ(st.st_gid, kGameGroup);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    // The game, and any other member of its group, can still open it for writing.
    for (uid_t user : {kGameUser, kOtherMember}) {
      EXPECT_EQ(RunAs(user, [&] { return ::access((dir / f.name).c_str(), R_OK | W_OK) == 0 ? 0 : 1; }), 0) << user;
    }
  }
}

TEST_F(SharedDirTest, AFolderTheSysopMayNotWriteStillTakesTheRewrite) {
  Own(dir.path(), 0, 0, 0755);
  for (const GameFile& f : kGameFiles) {
    SCOPED_TRACE(f.name);
    WriteBytes(dir / f.name, Bytes(f.size + 10, 1));  // a longer file is cut to the new length
    Own(dir / f.name, 0, 0, 0666);
    EXPECT_EQ(ReplaceAs(kSysop, f.name, Bytes(f.size, 2)), 0);
    EXPECT_EQ(ReadBytes(dir / f.name), Bytes(f.size, 2));
    EXPECT_EQ(Stat(dir / f.name).st_uid, 0u);
  }
  // A file that may not be written is still refused, as DOS refused it.
  WriteBytes(dir / "GAMESET.QN", Bytes(690, 1));
  Own(dir / "GAMESET.QN", 0, 0, 0644);
  EXPECT_EQ(ReplaceAs(kSysop, "GAMESET.QN", Bytes(690, 2)), dos::kAccessDenied);
  EXPECT_EQ(ReadBytes(dir / "GAMESET.QN"), Bytes(690, 1));
}

TEST_F(SharedDirTest, LinksStayLinks) {
  Own(dir.path(), kSysop, kSysop, 0755);
  std::filesystem::create_directory(dir / "data");
  Own(dir / "data", kSysop, kSysop, 0755);
  for (const GameFile& f : kGameFiles) {
    SCOPED_TRACE(f.name);
    // A symbolic link to the file elsewhere.
    WriteBytes(dir / "data" / f.name, Bytes(f.size, 1));
    Own(dir / "data" / f.name, kSysop, kSysop, 0644);
    std::filesystem::create_symlink(std::filesystem::path("data") / f.name, dir / f.name);
    EXPECT_EQ(ReplaceAs(kSysop, f.name, Bytes(f.size, 2)), 0);
    EXPECT_TRUE(S_ISLNK(Stat(dir / f.name).st_mode));
    EXPECT_EQ(ReadBytes(dir / "data" / f.name), Bytes(f.size, 2));
    std::filesystem::remove(dir / f.name);

    // A second hard link to it.
    std::filesystem::create_hard_link(dir / "data" / f.name, dir / f.name);
    EXPECT_EQ(ReplaceAs(kSysop, f.name, Bytes(f.size, 3)), 0);
    EXPECT_EQ(Stat(dir / f.name).st_nlink, 2u);
    EXPECT_EQ(ReadBytes(dir / "data" / f.name), Bytes(f.size, 3));
    std::filesystem::remove(dir / f.name);
  }
}

// A full disk: a file that keeps its size is rewritten in place, which needs no new
// space (so is one with a second link, always); one that grows past its last page
// fails and is left whole.
TEST_F(SharedDirTest, AFullDiskNeverEmptiesAFile) {
  SmallFileSystem disk(dir.path(), 128 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  for (const GameFile& f : kGameFiles) WriteBytes(dir / f.name, Bytes(f.size, 1));
  std::filesystem::create_hard_link(dir / "GAMESET.QN", dir / "GAMESET.BAK");
  disk.LeaveFree(0);
  for (const GameFile& f : kGameFiles) {
    SCOPED_TRACE(f.name);
    DosFiles files(dir.path());
    if (std::string(f.name) != "GAMESET.QN") {
      EXPECT_EQ(RunErrorOf([&] { files.Replace(f.name, Bytes(f.size + 8192, 2)); }), dos::kDiskWriteError);
      EXPECT_EQ(ReadBytes(dir / f.name), Bytes(f.size, 1));
    }
    EXPECT_EQ(RunErrorOf([&] { files.Replace(f.name, Bytes(f.size, 2)); }), 0);
    EXPECT_EQ(ReadBytes(dir / f.name), Bytes(f.size, 2));
  }
  EXPECT_EQ(ReadBytes(dir / "GAMESET.BAK"), Bytes(690, 2));
}

// A reset by the sysop in a folder only root may write: every file is rewritten in
// place in the reset's order; the old event, message and report files cannot be erased
// there and stay, but EVENTS.QN holds only the new game's first event. The game lock's
// folder is there, as the door (or root) made it; the sysop can lock it, if not write a note.
TEST_F(SharedDirTest, AResetInAReadOnlyFolderRewritesItsFilesInPlace) {
  std::filesystem::create_directory(dir / "KVDOOR.LCK");
  Own(dir / "KVDOOR.LCK", 0, 0, 0755);
  Own(dir.path(), 0, 0, 0755);
  const std::map<std::string, Bytes> old = {{"QN6REG.DAT", ex::DefaultNamesFile()}, {"EMPIRES.QN", Bytes(28350, 1)},
                                            {"GAMESET.QN", Bytes(690, 2)},          {"EVENTS.QN", Bytes(285 * 3, 3)},
                                            {"MESSAGES.QN", Bytes(1731, 4)},        {"REPORTS.QN", Bytes(1220, 5)}};
  for (const auto& [name, bytes] : old) {
    WriteBytes(dir / name, bytes);
    Own(dir / name, 0, 0, 0666);
  }
  const int code = RunAs(kSysop, [&] {
    HeadlessTerminal term;
    Machine m{term, 3, FixedTestClock};
    App app{m, DosFiles(dir.path())};
    Pick(term, kReset);
    term.Press(keys::Char('y'));
    Pick(term, kSaveAndQuit);
    Pick(term, kQuit);
    return RunProgram(m, [&] { MainProgram(app); });
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(dir / "EMPIRES.QN"), ex::NewEmpiresFile(5, 2, 10));
  EXPECT_EQ(ReadBytes(dir / "GAMESET.QN"), ex::NewGamesetFile(1000));
  EXPECT_EQ(ReadBytes(dir / "EVENTS.QN"), ex::NewEventsFile(5));
  EXPECT_EQ(ReadBytes(dir / "QN6REG.DAT"), ex::DefaultNamesFile());
  EXPECT_EQ(ReadBytes(dir / "MESSAGES.QN"), old.at("MESSAGES.QN"));
  EXPECT_EQ(ReadBytes(dir / "REPORTS.QN"), old.at("REPORTS.QN"));
  for (const auto& [name, bytes] : old) EXPECT_EQ(Stat(dir / name).st_uid, 0u) << name;
}

// Any member of the group can take the writers' lock and keep it. The names editor's
// "Quit & Save" then says on the status line that it waits, and after its limit gives up
// with an error report that names the lock, having written nothing.
TEST(WritersLock, ASaveWaitsOnTheStatusLineThenGivesUp) {
  ProgramRun run;
  WriteBytes(run.dir / "QN6REG.DAT", ex::DefaultNamesFile());
  const int other = ::open(run.dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  dosfs::LockWait& wait = run.app.game.files.lockWait;
  wait.limit = std::chrono::milliseconds(300);
  wait.announceAfter = std::chrono::milliseconds(0);
  std::string statusWhileWaiting;
  wait.poll = [&, poll = wait.poll] {
    statusWhileWaiting = run.Row(kScreenRows);  // the status line
    poll();
  };
  Pick(run.term, kNamesEditor);
  Pick(run.term, 5), Line(run.term, "Walls");
  Pick(run.term, kNamesQuitAndSave);
  run.term.Later();
  run.term.Press(keys::Enter);  // the error report's key
  EXPECT_EQ(run.Run(), 255);
  EXPECT_NE(statusWhileWaiting.find("Waiting for another program's lock on the game directory"), std::string::npos)
      << statusWhileWaiting;
  EXPECT_EQ(run.m.runtime.endNote.substr(0, 35), "run-time error 5 (File access denie");
  EXPECT_NE(run.m.runtime.endNote.find("is locked by another writer"), std::string::npos) << run.m.runtime.endNote;
  EXPECT_EQ(run.File("QN6REG.DAT"), ex::DefaultNamesFile());
  ::close(other);
}

// A hang-up while it waits ends the program at once, as at any key wait.
TEST(WritersLock, ASignalEndsTheWait) {
  ProgramRun run;
  WriteBytes(run.dir / "QN6REG.DAT", ex::DefaultNamesFile());
  const int other = ::open(run.dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  run.app.game.files.lockWait.limit = std::chrono::seconds(60);
  Pick(run.term, kNamesEditor);
  Pick(run.term, 5), Line(run.term, "Walls");
  Pick(run.term, kNamesQuitAndSave);
  run.term.Signal(SIGHUP);
  EXPECT_EQ(run.Run(), 128 + SIGHUP);
  EXPECT_EQ(run.File("QN6REG.DAT"), ex::DefaultNamesFile());
  ::close(other);
}

// Root's notice from the empire editor makes MESSAGES.QN in a shared game directory:
// under root's umask of 022 it would be 0644, and the BBS's account could no longer post.
TEST(SharedDirNewFiles, ANoticeMakesAMessageFileTheGroupCanWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to a group needs root";
  empire_testing::GameRun run;
  ASSERT_EQ(::chown(run.dir.path().c_str(), 0, kGameGroup), 0);
  ASSERT_EQ(::chmod(run.dir.path().c_str(), 02775), 0);
  run.WriteGame();
  const mode_t old = ::umask(022);
  run.EditSlotAAndQuit({4}, "42");
  ::umask(old);
  const struct stat st = SharedDirTest::Stat(run.dir / "MESSAGES.QN");
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  EXPECT_EQ(st.st_gid, kGameGroup);
}

// A game directory whose parent the group may write (so any member could have put it
// there): the interactive tool shows error 5 before it reads or makes any file, and
// says afterwards which folder is at fault.
TEST(SwappableGameDirectory, TheInteractiveToolStopsWithErrorFive) {
  TempDir parent;
  const std::filesystem::path game = parent / "game";
  std::filesystem::create_directory(game);
  ASSERT_EQ(::chmod(parent.path().c_str(), 0775), 0);
  HeadlessTerminal term;
  Machine m{term, 3, FixedTestClock};
  App app{m, DosFiles(game)};
  term.Later();
  term.Press(keys::Enter);  // the error report's key
  EXPECT_EQ(RunProgram(m, [&] { MainProgram(app); }), 255);
  EXPECT_EQ(m.runtime.endNote.rfind("run-time error 5 (File access denied.): the game directory " + game.string() +
                                        " is not safe to use: " + parent.path().string() + " is writable by its group",
                                    0),
            0u)
      << m.runtime.endNote;
  EXPECT_TRUE(std::filesystem::is_empty(game));
}

}  // namespace
}  // namespace qn

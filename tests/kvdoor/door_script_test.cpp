// The door script: one caller at a time in the game, KVDOOR's output kept from the
// caller, and a lock folder that a member of the game directory's group cannot turn
// against the BBS's account.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "kvdoor_cases.h"
#include "spawn_program.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;

const std::string kInUse = "The game is in use by another caller. Please try again in a few minutes.\r\n";
const std::string kCannotStart = "The game cannot start now. The sysop has been told.\r\n";
constexpr int kInUseCode = 75;

// Stand-in for the game: what DOORFILE.KV says when it starts (NODE.start) and when it
// ends (NODE.end), and in between it plays until the test puts GO in the game
// directory (at most 20 s), or for `PLAY` seconds when that is set.
const std::string kStandIn =
    "cat DOORFILE.KV > \"$1.start\"; "
    "if [ -n \"${PLAY:-}\" ]; then sleep \"$PLAY\"; "
    "else i=0; while [ ! -e GO ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i + 1)); done; fi; "
    "cat DOORFILE.KV > \"$1.end\"";

struct Caller {
  std::string node;  // "1", "2"
  std::string name;
  std::string door() const {
    return DoorFile({.name = name, .ansi = 1, .ibm = 1, .page = 24, .baud = 38400, .com = 1, .minutes = 60});
  }
};
const Caller kAda{"1", "ADA LOVELACE"};
const Caller kBob{"2", "BOB BYRON"};

// Each node's setup file names that node's DOOR.SYS.
void WriteNode(const TempDir& game, const Caller& c) {
  game.Write("NODE" + c.node + ".KV", SetupFile("DOOR" + c.node + ".SYS", {10, 0, 20, 20, 21, 2, 1, 19}));
  std::vector<std::string> lines(21);
  lines[0] = "COM1:";
  lines[1] = "38400";
  lines[9] = c.name;
  lines[18] = "60";
  lines[19] = "GR";
  lines[20] = "24";
  game.Write("DOOR" + c.node + ".SYS", DosLines(lines));
}

struct DoorRun {
  pid_t pid = -1;
  std::string node;
};

struct DoorResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class DoorScript : public testing::Test {
 protected:
  // kvdoor-door [options] NODE<n>.KV sh -c STAND-IN stand-in <n>, in the game directory.
  DoorRun Start(const std::string& node, const std::vector<std::string>& options, const std::vector<std::string>& env = {},
                const std::string& setup = "") {
    std::vector<std::string> argv = {"/bin/sh", KVDOOR_DOOR_SCRIPT, "-l", logs_ / "door.log"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {setup.empty() ? "NODE" + node + ".KV" : setup, "/bin/sh", "-c", kStandIn, "stand-in", node});
    std::vector<std::string> environment = {"KVDOOR=" KVDOOR_BINARY};
    environment.insert(environment.end(), env.begin(), env.end());
    const pid_t pid = qn::test::Spawn(argv, environment,
                                      qn::test::SpawnFiles()
                                          .Open(0, "/dev/null", O_RDONLY)
                                          .Open(1, logs_ / (node + ".out"), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                          .Open(2, logs_ / (node + ".err"), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                          .ChangeDir(game_.path()));
    return {pid, node};
  }

  DoorResult Finish(const DoorRun& run) {
    int status = 0;
    while (::waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return Collect(run, status);
  }

  DoorResult Collect(const DoorRun& run, int status) {
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status), logs_.Read(run.node + ".out").value_or(""),
            logs_.Read(run.node + ".err").value_or("")};
  }

  DoorResult Door(const std::string& node, const std::vector<std::string>& options = {}, const std::string& setup = "") {
    return Finish(Start(node, options, {}, setup));
  }

  // What the stand-in of `node` read from DOORFILE.KV at its start and at its end.
  void ExpectPlayedAs(const std::string& node, const Caller& caller) {
    EXPECT_EQ(game_.Read(node + ".start"), caller.door()) << "node " << node;
    EXPECT_EQ(game_.Read(node + ".end"), caller.door()) << "node " << node;
  }

  std::string Log() { return logs_.Read("door.log").value_or(""); }

  TempDir game_;
  TempDir logs_;  // the runs' output and the sysop's log, out of the game directory
};

// Two callers enter at the same moment. One plays; the other is told at once that the
// game is in use and never reaches KVDOOR, so the first caller's DOORFILE.KV stays
// theirs to the end. Once the first has left, the second plays as themselves.
TEST_F(DoorScript, TheSecondCallerIsRefusedWhileTheFirstPlays) {
  WriteNode(game_, kAda);
  WriteNode(game_, kBob);
  const DoorRun first = Start(kAda.node, {});
  const DoorRun second = Start(kBob.node, {});

  // The refused run ends on its own; the playing one waits for GO.
  std::optional<DoorRun> refused, playing;
  int status = 0;
  for (auto waited = std::chrono::steady_clock::now(); !refused;) {
    for (const DoorRun& run : {first, second}) {
      if (!refused && ::waitpid(run.pid, &status, WNOHANG) == run.pid) {
        refused = run;
        playing = run.pid == first.pid ? second : first;
      }
    }
    ASSERT_LT(std::chrono::steady_clock::now() - waited, std::chrono::seconds(30)) << "no run ended";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const DoorResult no = Collect(*refused, status);
  EXPECT_EQ(no.exitCode, kInUseCode);
  EXPECT_EQ(no.out, kInUse);
  EXPECT_EQ(no.err, "");
  const Caller& player = playing->node == kAda.node ? kAda : kBob;
  const Caller& waiter = playing->node == kAda.node ? kBob : kAda;
  for (auto waited = std::chrono::steady_clock::now(); !fs::exists(game_ / (player.node + ".start"));) {
    ASSERT_LT(std::chrono::steady_clock::now() - waited, std::chrono::seconds(30)) << "the game never started";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(game_.Read("DOORFILE.KV"), player.door());  // while the first plays

  game_.Write("GO", "");
  const DoorResult yes = Finish(*playing);
  EXPECT_EQ(yes.exitCode, 0);
  EXPECT_EQ(yes.out, "");  // KVDOOR's lines are not the caller's
  EXPECT_EQ(yes.err, "");
  ExpectPlayedAs(player.node, player);
  EXPECT_FALSE(fs::exists(game_ / (waiter.node + ".start")));

  EXPECT_EQ(Door(waiter.node).exitCode, 0);
  ExpectPlayedAs(waiter.node, waiter);
  EXPECT_EQ(Log(), "");

  struct stat folder {};
  ASSERT_EQ(::lstat((game_ / "KVDOOR.LCK").c_str(), &folder), 0);
  EXPECT_TRUE(S_ISDIR(folder.st_mode));
  EXPECT_EQ(folder.st_mode & 07777, 0750u);  // no one outside the group may even take the lock
}

// Callers that may wait enter one after the other, each playing under their own name
// from start to end, as many times as they come in at once.
TEST_F(DoorScript, CallersWhoWaitPlayInTurnEachAsThemselves) {
  WriteNode(game_, kAda);
  WriteNode(game_, kBob);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const DoorRun a = Start(kAda.node, {"-w", "30"}, {"PLAY=0.3"});
    const DoorRun b = Start(kBob.node, {"-w", "30"}, {"PLAY=0.3"});
    EXPECT_EQ(Finish(a).exitCode, 0);
    EXPECT_EQ(Finish(b).exitCode, 0);
    ExpectPlayedAs(kAda.node, kAda);
    ExpectPlayedAs(kBob.node, kBob);
  }
}

// KVDOOR fails: the caller is told plainly, the sysop's log gets KVDOOR's lines with
// the reason, and the game is not started on another caller's door file. -v shows
// KVDOOR's lines to the one trying the door by hand.
TEST_F(DoorScript, AFailedConversionTellsTheCallerPlainlyAndTheSysopWhy) {
  WriteNode(game_, kAda);
  game_.Write("DOORFILE.KV", kBob.door());
  const DoorResult result = Door(kAda.node, {}, "NODE5.KV");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, kCannotStart);
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(fs::exists(game_ / (kAda.node + ".start")));
  EXPECT_EQ(game_.Read("DOORFILE.KV"), kBob.door());
  const std::string log = Log();
  EXPECT_NE(log.find("kvdoor-door["), std::string::npos) << log;
  EXPECT_NE(log.find("File not found:  NODE5.KV."), std::string::npos) << log;
  EXPECT_NE(log.find("kvdoor: cannot open the setup file NODE5.KV: No such file or directory"), std::string::npos) << log;

  const DoorResult shown = Finish(Start(kAda.node, {"-v"}, {"PLAY=0"}));
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_EQ(shown.out, kDone);
}

// A member of the group may rename entries of the game directory and plant others in
// their place. The door takes no lock through any of them: it refuses at once, says why
// in the sysop's log, starts nothing and makes nothing where a link leads.
TEST_F(DoorScript, ALockFolderPlantedByAMemberIsRefused) {
  WriteNode(game_, kAda);
  TempDir elsewhere;  // a folder of the user running the door, outside the game
  const struct {
    const char* what;
    std::function<void()> plant;
    const char* reason;
  } cases[] = {
      {"a link to a folder of the user's",
       [&] { fs::create_directory_symlink(elsewhere.path(), game_ / "KVDOOR.LCK"); }, "is a symbolic link"},
      {"a link to the game directory, whose lock the writers take",
       [&] { fs::create_directory_symlink(".", game_ / "KVDOOR.LCK"); }, "is a symbolic link"},
      {"a dangling link", [&] { fs::create_directory_symlink(elsewhere / "made", game_ / "KVDOOR.LCK"); },
       "is a symbolic link"},
      {"a FIFO", [&] { ::mkfifo((game_ / "KVDOOR.LCK").c_str(), 0666); }, "cannot enter the lock folder"},
      {"a member's own folder",
       [&] {
         game_.MakeFolder("KVDOOR.LCK");
         Own(game_ / "KVDOOR.LCK", 4243, 4243, 0777);
       },
       "belongs to user 4243"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "a member's own folder" && ::geteuid() != 0) continue;  // needs root to make
    fs::remove(game_ / "KVDOOR.LCK");
    fs::remove(logs_ / "door.log");
    c.plant();
    const DoorResult result = Door(kAda.node);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, kCannotStart);
    EXPECT_NE(Log().find(c.reason), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(game_ / "DOORFILE.KV"));
    EXPECT_TRUE(elsewhere.Names().empty());
  }
}

}  // namespace
}  // namespace kvtest

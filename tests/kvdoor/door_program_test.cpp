// The door program: one caller at a time in the game, KVDOOR's output kept from the
// caller, a sysop at work turning callers away, a game bounded in time, and a lock
// folder and a log that a member of the game directory's group cannot turn against the
// BBS's account.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "dosfs/change_note.h"
#include "dosfs/game_dir.h"
#include "dosfs/game_lock.h"
#include "kvdoor_cases.h"
#include "spawn_program.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kInUse = "The game is in use by another caller. Please try again in a few minutes.\r\n";
const std::string kMaintained = "The sysop is maintaining the game. Please try again in a few minutes.\r\n";
const std::string kCannotStart = "The game cannot start now. The sysop has been told.\r\n";
constexpr int kInUseCode = 75;

// Stand-in for the game: what DOORFILE.KV says when it starts (NODE.start) and when it
// ends (NODE.end), and in between it plays until the test puts GO in the game
// directory (at most 20 s), or for `PLAY` seconds when that is set. Its process number
// is in NODE.pid. A hang-up is written to NODE.hup; the game then takes `HUP_TAKES`
// seconds to save and ends with exit code 3.
const std::string kStandIn =
    "echo $$ > \"$1.pid\"; cat DOORFILE.KV > \"$1.start\"; "
    "trap 'echo hup > \"$1.hup\"; sleep \"${HUP_TAKES:-0}\"; exit 3' HUP; "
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

// Whether a system log daemon takes lines here, as the door looks for one.
bool SystemLogListens() {
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, "/dev/log", sizeof address.sun_path - 1);
  const bool listens = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return listens;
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

struct StartOptions {
  std::vector<std::string> env = {};
  std::string setup = {};                    // default NODE<n>.KV
  std::optional<std::string> log = {};       // -l; default door.log in logs_, "" for none
  std::string program = KVDOOR_DOOR_PROGRAM;
  int input = -1;                            // the caller's keys: default /dev/null
};

class DoorProgram : public testing::Test {
 protected:
  // kvdoor-door -l LOG -n <n> [options] NODE<n>.KV sh -c STAND-IN stand-in <n>, in the
  // game directory.
  DoorRun Start(const std::string& node, const std::vector<std::string>& options, const StartOptions& s = {}) {
    std::vector<std::string> argv = {s.program, "-n", node};
    const std::string log = s.log.value_or(logs_ / "door.log");
    if (!log.empty()) argv.insert(argv.end(), {"-l", log});
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {s.setup.empty() ? "NODE" + node + ".KV" : s.setup, "/bin/sh", "-c", kStandIn,
                             "stand-in", node});
    std::vector<std::string> environment = {"KVDOOR=" KVDOOR_BINARY};
    environment.insert(environment.end(), s.env.begin(), s.env.end());
    qn::test::SpawnFiles files;
    if (s.input >= 0) {
      files.Dup(s.input, 0);
    } else {
      files.Open(0, "/dev/null", O_RDONLY);
    }
    files.Open(1, logs_ / (node + ".out"), O_WRONLY | O_CREAT | O_TRUNC, 0600)
        .Open(2, logs_ / (node + ".err"), O_WRONLY | O_CREAT | O_TRUNC, 0600)
        .ChangeDir(game_.path());
    return {qn::test::Spawn(argv, environment, files), node};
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

  DoorResult Door(const std::string& node, const std::vector<std::string>& options = {}, const StartOptions& s = {}) {
    return Finish(Start(node, options, s));
  }

  // Waits until `name` is in the game directory (at most 30 s).
  void AwaitFile(const std::string& name) {
    for (auto waited = std::chrono::steady_clock::now(); !fs::exists(game_ / name);) {
      ASSERT_LT(std::chrono::steady_clock::now() - waited, seconds(30)) << "no " << name;
      std::this_thread::sleep_for(milliseconds(20));
    }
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

// Two callers enter at the same moment. One plays; the other is told that the game is in
// use and never reaches KVDOOR, so the first caller's DOORFILE.KV stays theirs to the
// end. Both are in the sysop's log. Once the first has left, the second plays as
// themselves.
TEST_F(DoorProgram, TheSecondCallerIsRefusedWhileTheFirstPlays) {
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
    ASSERT_LT(std::chrono::steady_clock::now() - waited, seconds(30)) << "no run ended";
    std::this_thread::sleep_for(milliseconds(20));
  }
  const DoorResult no = Collect(*refused, status);
  EXPECT_EQ(no.exitCode, kInUseCode);
  EXPECT_EQ(no.out, kInUse);
  EXPECT_EQ(no.err, "");
  const Caller& player = playing->node == kAda.node ? kAda : kBob;
  const Caller& waiter = playing->node == kAda.node ? kBob : kAda;
  AwaitFile(player.node + ".start");
  EXPECT_EQ(game_.Read("DOORFILE.KV"), player.door());  // while the first plays
  const std::string log = Log();
  EXPECT_NE(log.find("let in " + player.name + " on node " + player.node), std::string::npos) << log;
  EXPECT_NE(log.find("turned away " + waiter.name + " on node " + waiter.node + ": a caller is in the game: " +
                     player.name + " on node " + player.node),
            std::string::npos)
      << log;

  game_.Write("GO", "");
  const DoorResult yes = Finish(*playing);
  EXPECT_EQ(yes.exitCode, 0);
  EXPECT_EQ(yes.out, "");  // KVDOOR's lines are not the caller's
  EXPECT_EQ(yes.err, "");
  ExpectPlayedAs(player.node, player);
  EXPECT_FALSE(fs::exists(game_ / (waiter.node + ".start")));

  EXPECT_EQ(Door(waiter.node).exitCode, 0);
  ExpectPlayedAs(waiter.node, waiter);
}

// Callers that may wait enter one after the other, each playing under their own name
// from start to end, as many times as they come in at once.
TEST_F(DoorProgram, CallersWhoWaitPlayInTurnEachAsThemselves) {
  WriteNode(game_, kAda);
  WriteNode(game_, kBob);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const DoorRun a = Start(kAda.node, {"-w", "30"}, {.env = {"PLAY=0.3"}});
    const DoorRun b = Start(kBob.node, {"-w", "30"}, {.env = {"PLAY=0.3"}});
    EXPECT_EQ(Finish(a).exitCode, 0) << Log();
    EXPECT_EQ(Finish(b).exitCode, 0) << Log();
    ExpectPlayedAs(kAda.node, kAda);
    ExpectPlayedAs(kBob.node, kBob);
  }
}

// The sysop holds the game (an editor open, `qnutils hold`): a caller is told that the
// sysop is maintaining the game, and the log says who holds it.
TEST_F(DoorProgram, ACallerIsTurnedAwayWhileTheSysopMaintainsTheGame) {
  WriteNode(game_, kAda);
  const dosfs::GameDir dir = dosfs::OpenGameDir(game_.path());
  dosfs::GameHolder sysop;
  sysop.name = "alice";
  sysop.tool = "empire editor";
  sysop.since = static_cast<int64_t>(std::time(nullptr));
  sysop.pid = ::getpid();
  {
    dosfs::GameLock held = dosfs::GameLock::Take(dir, sysop, dosfs::LockWait{});
    ASSERT_EQ(held.state(), dosfs::GameLock::State::Held) << held.problem();
    const DoorResult result = Door(kAda.node);
    EXPECT_EQ(result.exitCode, kInUseCode);
    EXPECT_EQ(result.out, kMaintained);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(Log().find("turned away ADA LOVELACE on node 1: the sysop (alice) is maintaining the game"),
              std::string::npos)
        << Log();
    EXPECT_FALSE(fs::exists(game_ / "DOORFILE.KV"));
  }
  EXPECT_EQ(Door(kAda.node, {}, {.env = {"PLAY=0"}}).exitCode, 0);  // the sysop is done
}

// KVDOOR run alone takes the game lock for its run: with the sysop at work it writes no
// door file and says who holds the game.
TEST_F(DoorProgram, KvdoorAloneWaitsForTheGameAndGivesUp) {
  WriteNode(game_, kAda);
  game_.Write("DOORFILE.KV", kBob.door());
  const dosfs::GameDir dir = dosfs::OpenGameDir(game_.path());
  const dosfs::GameLock held = dosfs::GameLock::Take(dir, dosfs::GameHolder::Sysop("empire editor"), dosfs::LockWait{});
  ASSERT_EQ(held.state(), dosfs::GameLock::State::Held) << held.problem();
  ProcessOptions options;
  options.workDir = game_.path();
  const ProcessResult r = RunKvdoor(game_, {"-f", "NODE1.KV"}, options);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, kCannotWrite);
  EXPECT_NE(r.err.find("kvdoor: the sysop (") , std::string::npos) << r.err;
  EXPECT_NE(r.err.find(") is maintaining the game with the empire editor since "), std::string::npos) << r.err;
  EXPECT_EQ(game_.Read("DOORFILE.KV"), kBob.door());
}

// A sysop's change killed half way (its note in place, the new file staged beside the
// old) is finished by the door before KVDOOR and the game run, and the log says so.
TEST_F(DoorProgram, TheDoorFinishesAnUnfinishedChangeFirst) {
  WriteNode(game_, kAda);
  game_.Write("GAMESET.QN", "old");
  const std::string staged = "GAMESET.QN.01234567890123456789.tmp";
  game_.Write(staged, "new");
  const dosfs::GameDir dir = dosfs::OpenGameDir(game_.path());
  dosfs::ChangeNote note;
  note.renamed.push_back({"GAMESET.QN", staged});
  ASSERT_FALSE(dosfs::WriteChangeNote(dir.folder.get(), note));
  ASSERT_TRUE(fs::exists(game_ / dosfs::kChangeNoteFile));

  EXPECT_EQ(Door(kAda.node, {}, {.env = {"PLAY=0"}}).exitCode, 0) << Log();
  EXPECT_EQ(game_.Read("GAMESET.QN"), "new");
  EXPECT_FALSE(fs::exists(game_ / staged));
  EXPECT_FALSE(fs::exists(game_ / dosfs::kChangeNoteFile));
  EXPECT_NE(Log().find("finished an unfinished change of GAMESET.QN"), std::string::npos) << Log();
}

// A door and its game killed outright leave their note behind; it keeps no one out.
TEST_F(DoorProgram, AKilledHolderLeavesNothingThatBlocks) {
  WriteNode(game_, kAda);
  WriteNode(game_, kBob);
  const DoorRun killed = Start(kAda.node, {});
  AwaitFile(kAda.node + ".start");
  const pid_t game = std::stoi(game_.Read(kAda.node + ".pid").value_or("0"));
  ASSERT_GT(game, 0);
  ::kill(killed.pid, SIGKILL);
  ::kill(game, SIGKILL);
  EXPECT_EQ(Finish(killed).exitCode, -SIGKILL);
  const DoorResult next = Door(kBob.node, {"-w", "10"}, {.env = {"PLAY=0"}});
  EXPECT_EQ(next.exitCode, 0) << Log();
  ExpectPlayedAs(kBob.node, kBob);
}

// A game that outlives its caller's time (a BBS that did not end it at hang-up) is
// ended: a hang-up first, and the lock is let go only once the game has ended, so no
// caller enters while it still saves.
TEST_F(DoorProgram, AGameIsEndedOnceItsTimeIsUpAndTheLockLetGoOnlyAfter) {
  WriteNode(game_, kAda);
  WriteNode(game_, kBob);
  const DoorRun bounded = Start(kAda.node, {"-t", "0", "-m", "1"}, {.env = {"HUP_TAKES=4"}});
  AwaitFile(kAda.node + ".hup");
  EXPECT_EQ(Door(kBob.node).exitCode, kInUseCode);  // still saving
  const DoorResult ended = Finish(bounded);
  EXPECT_EQ(ended.exitCode, 3);  // the game's own
  EXPECT_FALSE(fs::exists(game_ / (kAda.node + ".end")));
  const std::string log = Log();
  EXPECT_NE(log.find("the caller's time is up: ending the game of ADA LOVELACE on node 1"), std::string::npos) << log;
  EXPECT_NE(log.find("sent SIGHUP to the game"), std::string::npos) << log;
  EXPECT_EQ(log.find("sent SIGTERM"), std::string::npos) << log;
  EXPECT_EQ(Door(kBob.node, {}, {.env = {"PLAY=0"}}).exitCode, 0);
}

// KVDOOR fails: the caller is told plainly, the sysop's log gets KVDOOR's lines with
// the reason, and the game is not started on another caller's door file. -v shows
// KVDOOR's lines to the one trying the door by hand.
TEST_F(DoorProgram, AFailedConversionTellsTheCallerPlainlyAndTheSysopWhy) {
  WriteNode(game_, kAda);
  game_.Write("DOORFILE.KV", kBob.door());
  const DoorResult result = Door(kAda.node, {}, {.setup = "NODE5.KV"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, kCannotStart);
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(fs::exists(game_ / (kAda.node + ".start")));
  EXPECT_EQ(game_.Read("DOORFILE.KV"), kBob.door());
  const std::string log = Log();
  EXPECT_NE(log.find("kvdoor-door["), std::string::npos) << log;
  EXPECT_NE(log.find("File not found:  NODE5.KV."), std::string::npos) << log;
  EXPECT_NE(log.find("kvdoor: cannot open the setup file NODE5.KV: No such file or directory"), std::string::npos) << log;
  EXPECT_NE(log.find("ended with exit code 1"), std::string::npos) << log;

  const DoorResult shown = Door(kAda.node, {"-v"}, {.env = {"PLAY=0"}});
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_EQ(shown.out, kDone);
}

// A message stays on the caller's screen until a key comes (or a few seconds pass):
// behind a BBS that redraws its menu at once, the caller would never read it.
TEST_F(DoorProgram, ARefusalStaysOnTheScreenUntilAKey) {
  WriteNode(game_, kAda);
  game_.Write("NODE5.KV", "");  // names no drop file: the game cannot start
  int keys[2];
  ASSERT_EQ(::pipe(keys), 0);
  const DoorRun run = Start(kAda.node, {}, {.setup = "NODE5.KV", .input = keys[0]});
  ::close(keys[0]);
  std::this_thread::sleep_for(milliseconds(1500));
  int status = 0;
  EXPECT_EQ(::waitpid(run.pid, &status, WNOHANG), 0) << "ended before the caller could read";
  ASSERT_EQ(::write(keys[1], "x", 1), 1);
  ::close(keys[1]);
  const DoorResult result = Finish(run);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, kCannotStart);
}

// A member of the group may rename entries of the game directory and plant others in
// their place. The door takes no lock through any of them: it refuses at once, says why
// in the sysop's log, starts nothing and makes nothing where a link leads.
TEST_F(DoorProgram, ALockFolderPlantedByAMemberIsRefused) {
  WriteNode(game_, kAda);
  TempDir elsewhere;  // a folder of the user running the door, outside the game
  const struct {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"a link to a folder of the user's",
       [&] { fs::create_directory_symlink(elsewhere.path(), game_ / "KVDOOR.LCK"); }},
      {"a link to the game directory, whose lock the writers take",
       [&] { fs::create_directory_symlink(".", game_ / "KVDOOR.LCK"); }},
      {"a dangling link", [&] { fs::create_directory_symlink(elsewhere / "made", game_ / "KVDOOR.LCK"); }},
      {"a FIFO", [&] { ::mkfifo((game_ / "KVDOOR.LCK").c_str(), 0666); }},
      {"a regular file", [&] { game_.Write("KVDOOR.LCK", ""); }},
      {"a member's own folder",
       [&] {
         game_.MakeFolder("KVDOOR.LCK");
         Own(game_ / "KVDOOR.LCK", 4243, 4243, 0777);
       }},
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
    EXPECT_NE(Log().find("KVDOOR.LCK"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(game_ / "DOORFILE.KV"));
    EXPECT_TRUE(elsewhere.Names().empty());
  }
}

// The log is never opened through a link: a member's link under its name in the game
// directory made the BBS's account append to a file of its own. The door then lets no
// one in, and says why where the sysop looks by default.
TEST_F(DoorProgram, ALogThatIsALinkIsRefused) {
  WriteNode(game_, kAda);
  TempDir elsewhere;
  elsewhere.Write("profile", "mine\n");
  fs::create_symlink(elsewhere / "profile", game_ / "door.log");
  const DoorResult result = Door(kAda.node, {}, {.log = "door.log"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, kCannotStart);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(elsewhere.Read("profile"), "mine\n");
  EXPECT_FALSE(fs::exists(game_ / "DOORFILE.KV"));
  if (!SystemLogListens()) {
    const std::string log = game_.Read("KVDOOR.LOG").value_or("");
    EXPECT_NE(log.find("cannot open the log door.log: it is a link"), std::string::npos) << log;
  }
}

// Without -l and without a system log, the sysop's lines go to KVDOOR.LOG in the game
// directory, never to standard error, which a BBS may show the caller.
TEST_F(DoorProgram, WithoutALogTheLinesGoToAFileOfTheGameDirectory) {
  if (SystemLogListens()) GTEST_SKIP() << "a system log takes the door's lines here";
  WriteNode(game_, kAda);
  const DoorResult result = Door(kAda.node, {}, {.setup = "NODE5.KV", .log = ""});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, kCannotStart);
  EXPECT_EQ(result.err, "");
  const std::string log = game_.Read("KVDOOR.LOG").value_or("");
  EXPECT_NE(log.find("kvdoor: cannot open the setup file NODE5.KV"), std::string::npos) << log;
}

// Installed under a prefix the BBS's PATH does not name, the door finds kvdoor beside
// itself.
TEST_F(DoorProgram, KvdoorIsFoundBesideTheDoorProgram) {
  WriteNode(game_, kAda);
  TempDir prefix;
  prefix.MakeFolder("bin");
  fs::copy_file(KVDOOR_DOOR_PROGRAM, prefix / "bin/kvdoor-door");
  fs::copy_file(KVDOOR_BINARY, prefix / "bin/kvdoor");
  fs::permissions(prefix / "bin/kvdoor-door", fs::perms::owner_all);
  fs::permissions(prefix / "bin/kvdoor", fs::perms::owner_all);
  const DoorResult result =
      Door(kAda.node, {}, {.env = {"KVDOOR=", "PATH=/usr/bin:/bin", "PLAY=0"}, .program = prefix / "bin/kvdoor-door"});
  EXPECT_EQ(result.exitCode, 0) << Log();
  ExpectPlayedAs(kAda.node, kAda);
}

// The command line: --help and -h print the usage and succeed; a wrong one says what is
// wrong on standard error and ends with exit code 2, starting nothing.
TEST_F(DoorProgram, TheCommandLine) {
  for (const char* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    const pid_t pid = qn::test::Spawn({KVDOOR_DOOR_PROGRAM, help}, {},
                                      qn::test::SpawnFiles()
                                          .Open(1, logs_ / "help.out", O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                          .Open(2, logs_ / "help.err", O_WRONLY | O_CREAT | O_TRUNC, 0600));
    DoorResult r = Finish({pid, "help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("usage: kvdoor-door [-C GAME-DIRECTORY] ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("-t MINUTES"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
  const struct {
    std::vector<std::string> args;
    const char* why;
  } wrong[] = {
      {{"-w", "soon", "NODE1.KV", "true"}, "kvdoor-door: -w takes whole seconds, not \"soon\"\n"},
      {{"-t", "-1", "NODE1.KV", "true"}, "kvdoor-door: -t takes whole minutes, not \"-1\"\n"},
      {{"-x", "NODE1.KV", "true"}, "kvdoor-door: unknown option -x\n"},
      {{"NODE1.KV"}, ""},
  };
  for (const auto& w : wrong) {
    SCOPED_TRACE(w.why);
    std::vector<std::string> argv = {KVDOOR_DOOR_PROGRAM};
    argv.insert(argv.end(), w.args.begin(), w.args.end());
    const pid_t pid = qn::test::Spawn(argv, {},
                                      qn::test::SpawnFiles()
                                          .Open(1, logs_ / "usage.out", O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                          .Open(2, logs_ / "usage.err", O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                          .ChangeDir(game_.path()));
    DoorResult r = Finish({pid, "usage"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(w.why, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("usage: kvdoor-door "), std::string::npos) << r.err;
  }
  EXPECT_TRUE(game_.Names().empty());
}

}  // namespace
}  // namespace kvtest

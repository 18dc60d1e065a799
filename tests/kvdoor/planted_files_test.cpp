// What another member of the game directory's group may put there, and what KVDOOR
// then does: a link to a file of the user who runs it is not written through, a FIFO
// does not make it wait, and runs at the same time on a door file with a second hard
// link take turns.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "kvdoor_cases.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kGameOwner = 4241, kSysopUser = 4242, kPlanter = 4243;
constexpr gid_t kMembersGroup = 4340;

const std::string kPreviousDoor = DoorFile({.name = "PREVIOUS CALLER", .baud = 9600, .com = 1});

void WriteCallerSource(const TempDir& dir, const std::string& caller = "echo owned #") {
  dir.Write("SETUP.KV", SetupFile("BBS.DAT", {1, 0, 0, 2, 0, 3, 4, 5}));
  dir.Write("BBS.DAT", DosLines({caller, "GR", "2400", "COM2", "45"}));
}

struct PlantedFiles : testing::Test {
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root to make";
  }
};

// The red team's runs: ~/.bashrc, a missing ~/.ssh/authorized_keys, and a file only
// root may write when KVDOOR runs as root. Each link is refused with the usual message;
// nothing is written or made where it leads.
TEST_F(PlantedFiles, ALinkOfAnotherMemberIsNotWrittenThrough) {
  const struct {
    const char* what;
    const char* target;      // in the victim's folder
    bool exists;
    std::optional<uid_t> runAs;  // nothing: root
  } cases[] = {
      {"the sysop's .bashrc", "bashrc", true, kSysopUser},
      {"the sysop's missing authorized_keys", "authorized_keys", false, kSysopUser},
      {"a file only root may write", "shadow", true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir game, home;
    WriteCallerSource(game);
    Own(game.path(), kGameOwner, kMembersGroup, 02775);
    const uid_t victim = c.runAs.value_or(0);
    Own(home.path(), victim, victim, 0700);
    const std::string target = home / c.target;
    if (c.exists) {
      home.Write(c.target, "keep me\n");
      Own(target, victim, victim, 0600);
    }
    fs::create_symlink(target, game / "DOORFILE.KV");
    ASSERT_EQ(::lchown((game / "DOORFILE.KV").c_str(), kPlanter, kPlanter), 0);

    ProcessOptions options;
    if (c.runAs) options.user = RunAsUser{*c.runAs, {kMembersGroup}};
    const ProcessResult result = RunKvdoor(game, {}, options);
    EXPECT_EQ(result.out, kCannotWrite);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(home.Read(c.target), c.exists ? std::optional<std::string>("keep me\n") : std::nullopt);
    EXPECT_EQ(home.Names(), c.exists ? std::vector<std::string>{c.target} : std::vector<std::string>{});
    EXPECT_TRUE(fs::is_symlink(game / "DOORFILE.KV"));
    EXPECT_EQ(game.Names(), (std::vector<std::string>{"BBS.DAT", "DOORFILE.KV", "SETUP.KV"}));
  }
}

// A file KVDOOR may not read or write: the usual message on standard output, and on
// standard error the file and the system's reason, for the sysop's log.
TEST_F(PlantedFiles, AFileThatMayNotBeUsedIsNamedWithTheSystemsReason) {
  const struct {
    const char* file;  // belongs to root, mode 0600
    std::string out;
    std::string err;
  } cases[] = {
      {"SETUP.KV", kBanner + "File not found:  SETUP.KV.\nPlease run your game installation program.\n",
       "kvdoor: cannot open the setup file SETUP.KV: Permission denied\n"},
      {"BBS.DAT",
       kBanner + "File not found:  BBS.DAT\nSETUP.KV claims that it is your door file.\nHave you run the game's setup program?\n",
       "kvdoor: cannot open the drop file BBS.DAT (line 1 of SETUP.KV): Permission denied\n"},
      {"DOORFILE.KV", kCannotWrite, "kvdoor: cannot write DOORFILE.KV: Permission denied\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir game;
    WriteCallerSource(game);
    game.Write("DOORFILE.KV", kPreviousDoor);
    Own(game.path(), kGameOwner, kMembersGroup, 02775);
    Own(game / c.file, 0, 0, 0600);
    ProcessOptions options;
    options.user = RunAsUser{kSysopUser, {kMembersGroup}};
    const ProcessResult result = RunKvdoor(game, {}, options);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(game.Read("DOORFILE.KV"), kPreviousDoor);
  }
}

// A FIFO with no writer in place of a file KVDOOR reads: the usual message at once.
TEST(PlantedFifo, AFileToReadThatIsAFifoFailsAtOnce) {
  const struct {
    const char* fifo;
    std::string out;
  } cases[] = {
      {"SETUP.KV", kBanner + "File not found:  SETUP.KV.\nPlease run your game installation program.\n"},
      {"BBS.DAT", kBanner + "File not found:  BBS.DAT\nSETUP.KV claims that it is your door file.\n"
                            "Have you run the game's setup program?\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fifo);
    TempDir dir;
    WriteCallerSource(dir);
    dir.Write("DOORFILE.KV", kPreviousDoor);
    fs::remove(dir / c.fifo);
    ASSERT_EQ(::mkfifo((dir / c.fifo).c_str(), 0666), 0);
    const ProcessResult result = RunKvdoor(dir, {});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(dir.Read("DOORFILE.KV"), kPreviousDoor);
  }
}

// A door file with a second hard link is rewritten in place. Twenty runs at once, each
// with a caller's name of its own length, must leave exactly one run's door file, not
// one run's lines followed by the tail of another's (or NUL bytes).
TEST(ConcurrentRuns, AHardLinkedDoorFileIsWrittenByOneRunAtATime) {
  constexpr int kRuns = 20;
  TempDir dir;
  std::set<std::string> wanted;
  for (int i = 0; i < kRuns; ++i) {
    const std::string node = std::string(1, static_cast<char>('A' + i));
    const std::string name = "CALLER " + std::string(static_cast<std::size_t>(3 * i + 1), node[0]);
    dir.Write("NODE" + node + ".KV", SetupFile("DROP" + node + ".SYS", {1, 0, 0, 2, 0, 3, 4, 5}));
    dir.Write("DROP" + node + ".SYS", DosLines({name, "GR", "2400", "COM2", "45"}));
    wanted.insert(DoorFile({.name = name, .ansi = 1, .baud = 2400, .com = 2, .minutes = 45}));
  }
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    dir.Write("DOORFILE.KV", std::string(400, 'x'));  // longer than any run's
    fs::remove(dir / "DOOR.BAK");
    fs::create_hard_link(dir / "DOORFILE.KV", dir / "DOOR.BAK");
    std::vector<pid_t> children;
    for (int i = 0; i < kRuns; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        const ProcessResult r = RunKvdoor(dir, {"-f", "NODE" + std::string(1, static_cast<char>('A' + i)) + ".KV"});
        ::_exit(r.exitCode == 0 && r.out == kDone ? 0 : 1);
      }
      children.push_back(pid);
    }
    int succeeded = 0;
    for (const pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      succeeded += WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    EXPECT_EQ(succeeded, kRuns);
    const std::string door = dir.Read("DOORFILE.KV").value_or("");
    EXPECT_TRUE(wanted.count(door)) << door;
    EXPECT_EQ(dir.Read("DOOR.BAK"), door);
  }
}

// A setup file's first line names the file KVDOOR reads and copies into DOORFILE.KV. In
// a group folder without the sticky bit a member replaced SETUP.KV with one naming a
// file of the user who runs KVDOOR, to read its first line back. A setup file is used
// only when it belongs to that user or to root, and no one else may write it: not even
// the game directory's owner's, which made root's run copy a private first line into
// DOORFILE.KV. The refusal names the owner and the chown that mends it.
TEST_F(PlantedFiles, ASetupFileIsUsedOnlyWhenNoOtherMemberCouldHaveWrittenIt) {
  const struct {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool used;
    const char* why = "";
  } cases[] = {
      {"the BBS's own", kGameOwner, 0644, true},
      {"the sysop's, who owns the game directory", kSysopUser, 0644, false,
       "SETUP.KV belongs to 4242, who is neither root nor you (4241): each node's setup file belongs to the "
       "account that runs the door; chown 4241 SETUP.KV"},
      {"root's", 0, 0644, true},
      {"another member's", kPlanter, 0644, false, "SETUP.KV belongs to 4243, who is neither root nor you (4241)"},
      {"the BBS's, writable by the group", kGameOwner, 0664, false, "SETUP.KV is writable by its group (mode 0664)"},
      {"root's, writable by everyone", 0, 0666, false, "SETUP.KV is writable by everyone (mode 0666)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir game, home;
    Own(home.path(), kGameOwner, kGameOwner, 0700);
    home.Write("id_x", "-----BEGIN KEY-----\r\nsecret\r\n");
    Own(home / "id_x", kGameOwner, kGameOwner, 0600);
    game.Write("SETUP.KV", SetupFile(home / "id_x", {1, 0, 0, 0, 0, 1, 1, 0}));
    Own(game / "SETUP.KV", c.owner, c.owner, c.mode);
    game.Write("DOORFILE.KV", kPreviousDoor);
    Own(game / "DOORFILE.KV", kGameOwner, kMembersGroup, 0664);
    // The sysop's game directory, shared with the BBS's account through the group.
    Own(game.path(), kSysopUser, kMembersGroup, 02775);
    ProcessOptions options;
    options.user = RunAsUser{kGameOwner, {kMembersGroup}};
    const ProcessResult r = RunKvdoor(game, {}, options);
    if (c.used) {
      EXPECT_EQ(r.out, kDone);
      continue;
    }
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, kBanner + "Setup file refused:  SETUP.KV.\n");
    EXPECT_EQ(r.err.rfind(std::string("kvdoor: the setup file SETUP.KV is not used: ") + c.why, 0), 0u) << r.err;
    EXPECT_EQ(game.Read("DOORFILE.KV"), kPreviousDoor);
  }
}

// A -f file in a folder of its own: that folder must be as safe as the folders above a
// game directory, or a member could swap the file there.
TEST_F(PlantedFiles, ASetupFileElsewhereIsUsedOnlyFromASafeFolder) {
  for (const mode_t folderMode : {0755, 0775, 01777}) {
    SCOPED_TRACE(folderMode);
    TempDir game, nodes;
    WriteCallerSource(game);
    nodes.Write("NODE2.KV", SetupFile(game / "BBS.DAT", {1, 0, 0, 2, 0, 3, 4, 5}));
    Own(nodes.path(), 0, kMembersGroup, folderMode);
    const ProcessResult r = RunKvdoor(game, {"-f", nodes / "NODE2.KV"});
    if (folderMode == 0775) {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.err.find(nodes.path() + " is writable by its group"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.out, kDone) << r.err;
    }
  }
}

// Where the game directory's parent is writable by the group, a member can put a game
// directory of their own in its place, with DOORFILE.KV a link to the BBS account's
// ~/.bashrc. KVDOOR refuses to work in it at all.
TEST_F(PlantedFiles, AGameDirectoryInAFolderTheGroupMayWriteIsRefused) {
  TempDir parent;
  const std::string game = parent / "quenlor";
  fs::create_directory(game);
  Own(parent.path(), 0, kMembersGroup, 0775);
  std::ofstream(game + "/SETUP.KV") << "BBS.DAT\r\n1\r\n";
  std::ofstream(game + "/BBS.DAT") << "CALLER\r\n";
  fs::create_symlink(parent / "bashrc", game + "/DOORFILE.KV");
  ProcessOptions options;
  options.workDir = game;
  const ProcessResult refused = RunKvdoor(parent, {}, options);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.out, kBanner + "Game directory refused.\n");
  EXPECT_NE(refused.err.find(parent.path() + " is writable by its group"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(parent / "bashrc"));
}

// Any member can take the writers' lock and keep it. A rewrite in place (a door file
// with a second hard link) waits for it a few seconds, then gives up naming the lock.
TEST_F(PlantedFiles, AHeldLockMakesAnInPlaceRewriteGiveUp) {
  TempDir dir;
  WriteCallerSource(dir);
  dir.Write("DOORFILE.KV", kPreviousDoor);
  fs::create_hard_link(dir / "DOORFILE.KV", dir / "DOOR.BAK");
  const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const ProcessResult r = RunKvdoor(dir, {});
  ::close(held);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, kCannotWrite);
  EXPECT_NE(r.err.find("is locked by another writer (a flock on the folder itself); gave up after 5 s"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(dir.Read("DOORFILE.KV"), kPreviousDoor);
}

}  // namespace
}  // namespace kvtest

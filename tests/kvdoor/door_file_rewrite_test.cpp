// DOORFILE.KV in a game directory that the BBS's user and the sysop share:
// after KVDOOR, run by the sysop, the door file is still the game's (owner,
// group, mode, links), a folder the sysop may not write still works, and a
// full disk never leaves a cut-off door file.
//
// The tests run as root (in CI); kvdoor itself runs as an ordinary user.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "kvdoor_cases.h"
#include "small_file_system.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kGameUser = 4211, kSysop = 4212, kOtherMember = 4213;
constexpr gid_t kGameGroup = 4310;

RunAsUser Member(uid_t uid) { return {uid, {kGameGroup}}; }

const std::string kOldDoor = DoorFile({.name = "A PREVIOUS CALLER WITH A LONGER NAME", .baud = 9600, .com = 1});
const std::string kNewDoor = DoorFile({.name = "JOHN DOE", .ansi = 1, .baud = 2400, .com = 2, .minutes = 45});

void WriteSource(const TempDir& dir) {
  dir.Write("SETUP.KV", SetupFile("BBS.DAT", {1, 0, 0, 2, 0, 3, 4, 5}));
  dir.Write("BBS.DAT", DosLines({"JOHN DOE", "GR", "2400", "COM2", "45"}));
}

struct stat Stat(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Whether `uid`, a member of the game's group, can open the file for writing
// as the game does.
bool CanOpenForWriting(uid_t uid, const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (!BecomeUser(Member(uid))) ::_exit(2);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ::_exit(fd >= 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ProcessResult RunAsSysop(const TempDir& dir) { return RunKvdoor(dir, {}, {.user = Member(kSysop)}); }

struct SharedFolderTest : testing::Test {
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "switching users needs root";
  }
};

struct SharedCase {
  const char* what;
  mode_t folderMode;
  uid_t owner;
  mode_t mode;
  bool replacedBeside;  // a new file renamed into place, rather than rewritten in place
};

TEST_F(SharedFolderTest, TheDoorFileStaysTheGames) {
  const SharedCase cases[] = {
      // The sysop may not give a new file to the game's user: rewritten in place.
      {"game's file, set-group-ID folder", 02775, kGameUser, 0664, false},
      // The sysop's own file: the new one only needs the game's group, which the sysop may give.
      {"sysop's file, plain folder", 0775, kSysop, 0660, true},
  };
  for (const SharedCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteSource(dir);
    dir.Write("DOORFILE.KV", kOldDoor);
    Own(dir.path(), kGameUser, kGameGroup, c.folderMode);
    Own(dir / "DOORFILE.KV", c.owner, kGameGroup, c.mode);
    const ino_t oldInode = Stat(dir / "DOORFILE.KV").st_ino;

    ProcessResult result = RunAsSysop(dir);
    EXPECT_EQ(result.out, kDone);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(dir.Read("DOORFILE.KV"), kNewDoor);
    const struct stat after = Stat(dir / "DOORFILE.KV");
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, kGameGroup);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_ino != oldInode, c.replacedBeside);
    for (uid_t user : {kGameUser, kOtherMember}) EXPECT_TRUE(CanOpenForWriting(user, dir / "DOORFILE.KV")) << user;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"BBS.DAT", "DOORFILE.KV", "SETUP.KV"}));
  }
}

TEST_F(SharedFolderTest, AFolderTheSysopMayNotWriteTakesTheDoorFileInPlace) {
  struct Case {
    const char* what;
    std::optional<mode_t> mode;  // of the door file there before; nothing = none
    bool written;
  };
  const Case cases[] = {
      {"no door file yet: there is nowhere to create one", std::nullopt, false},
      {"a writable one, longer than the new: overwritten and cut to the new length", 0666, true},
      {"one the sysop may not write: refused as before", 0644, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteSource(dir);
    std::vector<std::string> names = {"BBS.DAT", "SETUP.KV"};
    if (c.mode) {
      dir.Write("DOORFILE.KV", kOldDoor);
      Own(dir / "DOORFILE.KV", 0, 0, *c.mode);
      names.insert(names.begin() + 1, "DOORFILE.KV");
    }
    // The lock folder the first run as root made: the sysop's run may use it.
    dir.MakeFolder("KVDOOR.LCK");
    Own(dir.path(), 0, 0, 0755);

    ProcessResult result = RunAsSysop(dir);
    EXPECT_EQ(result.out, c.written ? kDone : kCannotWrite);
    EXPECT_EQ(result.exitCode, c.written ? 0 : 1);
    EXPECT_EQ(dir.Read("DOORFILE.KV"), c.written ? kNewDoor : c.mode ? std::optional(kOldDoor) : std::nullopt);
    if (c.mode) {
      EXPECT_EQ(Stat(dir / "DOORFILE.KV").st_uid, 0u);
      EXPECT_EQ(Stat(dir / "DOORFILE.KV").st_mode & 07777, *c.mode);
    }
    EXPECT_EQ(dir.Names(), names);
  }
  // Without that folder the run cannot take the game lock, and writes nothing.
  TempDir dir;
  WriteSource(dir);
  dir.Write("DOORFILE.KV", kOldDoor);
  Own(dir / "DOORFILE.KV", 0, 0, 0666);
  Own(dir.path(), 0, 0, 0755);
  const ProcessResult result = RunAsSysop(dir);
  EXPECT_EQ(result.out, kCannotWrite);
  EXPECT_NE(result.err.find("KVDOOR.LCK cannot be made: Permission denied"), std::string::npos) << result.err;
  EXPECT_EQ(dir.Read("DOORFILE.KV"), kOldDoor);
}

TEST_F(SharedFolderTest, LinksStayLinks) {
  enum class Link { kSymbolic, kHard };
  for (Link link : {Link::kSymbolic, Link::kHard}) {
    SCOPED_TRACE(static_cast<int>(link));
    TempDir dir;
    WriteSource(dir);
    dir.MakeFolder("data");
    Own(dir.path(), kSysop, kSysop, 0755);
    Own(dir / "data", kSysop, kSysop, 0755);
    const std::string target = dir / "data/DOORFILE.KV";
    dir.Write("data/DOORFILE.KV", kOldDoor);
    Own(target, kSysop, kSysop, 0644);
    if (link == Link::kHard) {
      fs::create_hard_link(target, dir / "DOORFILE.KV");
    } else {
      fs::create_symlink("data/DOORFILE.KV", dir / "DOORFILE.KV");
    }

    ProcessResult result = RunAsSysop(dir);
    EXPECT_EQ(result.out, kDone);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(dir.Read("data/DOORFILE.KV"), kNewDoor);
    if (link == Link::kHard) {
      EXPECT_EQ(Stat(dir / "DOORFILE.KV").st_ino, Stat(target).st_ino);
      EXPECT_EQ(Stat(target).st_nlink, 2u);
    } else {
      EXPECT_TRUE(S_ISLNK(Stat(dir / "DOORFILE.KV").st_mode));
      EXPECT_EQ(fs::read_symlink(dir / "DOORFILE.KV"), "data/DOORFILE.KV");
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"BBS.DAT", "DOORFILE.KV", "SETUP.KV", "data"}));
    std::vector<std::string> inData;
    for (const auto& entry : fs::directory_iterator(dir / "data")) inData.push_back(entry.path().filename());
    EXPECT_EQ(inData, std::vector<std::string>{"DOORFILE.KV"});
  }
}

// A link that leads nowhere is never created through, not even the sysop's own: a
// link planted to a missing file of theirs would make it.
TEST_F(SharedFolderTest, NothingIsCreatedThroughADanglingLink) {
  TempDir dir;
  WriteSource(dir);
  dir.MakeFolder("data");
  Own(dir.path(), kSysop, kSysop, 0755);
  Own(dir / "data", kSysop, kSysop, 0755);
  fs::create_symlink("data/DOORFILE.KV", dir / "DOORFILE.KV");
  ASSERT_EQ(::lchown((dir / "DOORFILE.KV").c_str(), kSysop, kSysop), 0);

  ProcessResult result = RunAsSysop(dir);
  EXPECT_EQ(result.out, kCannotWrite);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(fs::is_empty(dir / "data"));
}

// Beside the file, a full disk fails the new file and the old one stays whole;
// in place (a door file with a second link) the rewrite needs no new space.
TEST_F(SharedFolderTest, AFullDiskNeverCutsTheDoorFile) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "hard-linked" : "plain");
    TempDir dir;
    qn::testing_support::SmallFileSystem disk(dir.path(), 128 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    WriteSource(dir);
    dir.Write("DOORFILE.KV", kOldDoor);
    Own(dir / "DOORFILE.KV", kSysop, kSysop, 0644);
    std::vector<std::string> names = {"BBS.DAT", "DOORFILE.KV", "FILLER", "SETUP.KV"};
    if (linked) {
      fs::create_hard_link(dir / "DOORFILE.KV", dir / "DOOR.BAK");
      names.insert(names.begin() + 1, "DOOR.BAK");
    }
    disk.LeaveFree(0);

    ProcessResult result = RunAsSysop(dir);
    EXPECT_EQ(result.out, linked ? kDone : kCannotWrite);
    EXPECT_EQ(result.exitCode, linked ? 0 : 1);
    EXPECT_EQ(dir.Read("DOORFILE.KV"), linked ? kNewDoor : kOldDoor);
    EXPECT_EQ(dir.Names(), names);
  }
}

// Only a regular file is replaced: a pipe, also one reached through a link,
// stays what it is (the door file of a run as root must not turn a device or
// a pipe that a link points to into a file).
TEST(DoorFileWrite, OnlyARegularFileIsReplaced) {
  for (const bool throughLink : {false, true}) {
    SCOPED_TRACE(throughLink ? "link to a pipe" : "pipe");
    TempDir dir;
    WriteSource(dir);
    const std::string pipe = dir / (throughLink ? "PIPE" : "DOORFILE.KV");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    if (throughLink) fs::create_symlink("PIPE", dir / "DOORFILE.KV");

    ProcessResult result = RunKvdoor(dir, {});
    EXPECT_EQ(result.out, kCannotWrite);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(S_ISFIFO(Stat(pipe).st_mode));
    std::vector<std::string> names = {"BBS.DAT", "DOORFILE.KV", "SETUP.KV"};
    if (throughLink) names.insert(names.begin() + 2, "PIPE");
    EXPECT_EQ(dir.Names(), names);
  }
}

}  // namespace
}  // namespace kvtest

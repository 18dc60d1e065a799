// The file rules of a shared game directory, on the library itself: which links and
// folders are followed, which game directories may be used, that a FIFO or a device
// never makes an open wait, that nothing is created through a dangling link, the modes
// of new files, temporary names, and the writers' lock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <regex>

#include "dosfs/folder_lock.h"
#include "dosfs/game_dir.h"
#include "dosfs/open_file.h"
#include "dosfs/rewrite.h"
#include "dosfs/temporary.h"
#include "other_users.h"

namespace {

namespace fs = std::filesystem;
using qn::testing_support::ReachableDir;
using qn::testing_support::RunAsUser;

constexpr uid_t kFolderOwner = 4231, kRunner = 4232, kOther = 4233;
constexpr gid_t kGroup = 4330;

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::span<const uint8_t> Span(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

void MakeLink(const fs::path& to, const fs::path& at, uid_t owner) {
  fs::create_symlink(to, at);
  ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
}

struct AsRoot : testing::Test {
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "links of other users need root to make";
  }
};

// A group folder (owned by its owner, writable by the group) and a file of the user who
// runs the program outside it, as a sysop's ~/.bashrc is.
struct SharedFolder : AsRoot {
  ReachableDir root;
  fs::path game = root / "game";
  fs::path home = root / "home";
  void SetUp() override {
    AsRoot::SetUp();
    if (IsSkipped()) return;
    fs::create_directory(game);
    fs::create_directory(home);
    ASSERT_EQ(::chown(game.c_str(), kFolderOwner, kGroup), 0);
    ASSERT_EQ(::chmod(game.c_str(), 0775), 0);
    ASSERT_EQ(::chown(home.c_str(), kRunner, kRunner), 0);
    WriteText(home / "bashrc", "the runner's own\n");
    ASSERT_EQ(::chown((home / "bashrc").c_str(), kRunner, kRunner), 0);
  }
};

// The folder's owner is often the BBS's account, the one callers reach: its links are
// not followed either.
TEST_F(SharedFolder, ALinkIsFollowedOnlyWhenItsOwnerIsTheRunnerOrRoot) {
  const struct {
    uid_t owner;
    bool followed;
  } cases[] = {{kRunner, true}, {0, true}, {kFolderOwner, false}, {kOther, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.owner);
    MakeLink(home / "bashrc", game / "DOORFILE.KV", c.owner);
    const int read = RunAsUser(kRunner, kGroup, [&] {
      const int fd = dosfs::OpenToRead(game / "DOORFILE.KV");
      return fd >= 0 ? 0 : errno;
    });
    EXPECT_EQ(read, c.followed ? 0 : EACCES);
    const int written = RunAsUser(kRunner, kGroup, [&] {
      dosfs::Rewrite rewrite;
      dosfs::Failure f = rewrite.Stage(game / "DOORFILE.KV", Span("echo owned #\n"));
      if (!f) f = rewrite.Commit();
      return f.error;
    });
    EXPECT_EQ(written, c.followed ? 0 : EACCES);
    EXPECT_EQ(ReadText(home / "bashrc"), c.followed ? "echo owned #\n" : "the runner's own\n");
    EXPECT_TRUE(fs::is_symlink(game / "DOORFILE.KV"));
    EXPECT_EQ(Names(game), std::vector<std::string>{"DOORFILE.KV"});  // no temporary file left
    fs::remove(game / "DOORFILE.KV");
    WriteText(home / "bashrc", "the runner's own\n");
  }
}

// A chain is checked link by link: a trusted link to another user's link is refused.
TEST_F(SharedFolder, EveryLinkOfAChainIsChecked) {
  MakeLink(home / "bashrc", game / "planted", kOther);
  MakeLink("planted", game / "EMPIRES.QN", 0);
  const int fd = dosfs::OpenRegular(game / "EMPIRES.QN", O_RDWR);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(errno, EACCES);
  dosfs::Rewrite rewrite;
  EXPECT_EQ(rewrite.Stage(game / "EMPIRES.QN", Span("x")).error, EACCES);
  EXPECT_EQ(ReadText(home / "bashrc"), "the runner's own\n");
}

// The sysop keeps the game files in a folder of their own and links to them. Another
// member of the group can rename that folder away (the game directory is theirs to
// write) and put one of their own in its place: whatever it holds, even a link of the
// sysop's moved there, is not followed, and neither is a link put in the folder's place.
TEST_F(SharedFolder, AFolderThatAnotherMemberCanChangeIsNotPassedThrough) {
  const fs::path data = game / "data";
  const auto rewriteAsRunner = [&] {
    return RunAsUser(kRunner, kGroup, [&] {
      dosfs::Rewrite rewrite;
      dosfs::Failure f = rewrite.Stage(game / "EMPIRES.QN", Span("empires"));
      if (!f) f = rewrite.Commit();
      return f.error;
    });
  };
  fs::create_directory(data);
  ASSERT_EQ(::chown(data.c_str(), kRunner, kRunner), 0);
  WriteText(data / "EMPIRES.QN", "old");
  ASSERT_EQ(::chown((data / "EMPIRES.QN").c_str(), kRunner, kRunner), 0);
  MakeLink("data/EMPIRES.QN", game / "EMPIRES.QN", kRunner);
  ASSERT_EQ(rewriteAsRunner(), 0);
  EXPECT_EQ(ReadText(data / "EMPIRES.QN"), "empires");

  const struct {
    const char* what;
    std::function<void()> plant;
  } swaps[] = {
      {"a folder of the member's holding the member's link",
       [&] {
         fs::create_directory(data);
         ASSERT_EQ(::chown(data.c_str(), kOther, kGroup), 0);
         MakeLink(home / "bashrc", data / "EMPIRES.QN", kOther);
       }},
      {"a folder of the member's holding a link of the runner's, moved there",
       [&] {
         fs::create_directory(data);
         ASSERT_EQ(::chown(data.c_str(), kOther, kGroup), 0);
         MakeLink(home / "bashrc", data / "EMPIRES.QN", kRunner);
       }},
      {"a link of the member's in the folder's place", [&] { MakeLink(home, data, kOther); }},
  };
  for (const auto& swap : swaps) {
    SCOPED_TRACE(swap.what);
    fs::rename(data, game / "data.old");
    swap.plant();
    WriteText(home / "bashrc", "the runner's own\n");
    EXPECT_EQ(rewriteAsRunner(), EACCES);
    EXPECT_EQ(ReadText(home / "bashrc"), "the runner's own\n");
    fs::remove_all(data);
    fs::rename(game / "data.old", data);
  }
}

// A game directory may be writable by its group; the folders above it may not be, as
// whoever can change one could put a game directory of their own in its place.
TEST_F(SharedFolder, AGameDirectoryIsUsedOnlyWhenTheFoldersAboveItAreSafe) {
  const fs::path parent = root / "bbs";
  const fs::path dir = parent / "quenlor";
  const struct {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool safe;
  } cases[] = {
      {"root's, 0755", 0, 0755, true},
      {"the runner's", kRunner, 0755, true},
      {"the game directory's owner's", kFolderOwner, 0755, true},
      {"another member's", kOther, 0755, false},
      {"writable by the group", 0, 0775, false},
      {"writable by everyone", 0, 0777, false},
      {"writable by everyone, sticky", 0, 01777, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(dir);
    ASSERT_EQ(::chown(dir.c_str(), kFolderOwner, kGroup), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 02775), 0);  // the shared set-up itself is fine
    ASSERT_EQ(::chown(parent.c_str(), c.owner, kGroup), 0);
    ASSERT_EQ(::chmod(parent.c_str(), c.mode), 0);
    const int safe = RunAsUser(kRunner, kGroup, [&] {
      const dosfs::GameDir opened = dosfs::OpenGameDir(dir);
      return opened.error != 0 ? 2 : opened.usable() ? 1 : 0;
    });
    EXPECT_EQ(safe, c.safe ? 1 : 0);
    if (!c.safe) {
      const std::string why = dosfs::OpenGameDir(dir).unsafe;
      EXPECT_NE(why.find(parent.string()), std::string::npos) << why;
    }
    fs::remove_all(parent);
  }
  // Reached through a link: the link must be the runner's or root's, and the folders on
  // both paths must be safe.
  fs::create_directories(dir);
  ASSERT_EQ(::chown(dir.c_str(), kFolderOwner, kGroup), 0);
  MakeLink(dir, home / "game", kRunner);
  EXPECT_EQ(RunAsUser(kRunner, kGroup, [&] { return dosfs::OpenGameDir(home / "game").usable() ? 1 : 0; }), 1);
  fs::remove(home / "game");
  MakeLink(dir, root / "planted", kOther);
  EXPECT_EQ(RunAsUser(kRunner, kGroup, [&] { return dosfs::OpenGameDir(root / "planted").usable() ? 1 : 0; }), 0);
}

// Root's edit in a shared game directory must not lock the others out of a file it
// makes: under root's usual umask of 022 a new file would be 0644.
TEST_F(SharedFolder, ANewFileInAGroupFolderIsTheGroupsWhateverTheUmask) {
  ASSERT_EQ(::chmod(game.c_str(), 0775), 0);  // without the set-group-ID bit, too
  const mode_t old = ::umask(022);
  const int fd = dosfs::OpenRegular(game / "MESSAGES.QN", O_RDWR | O_CREAT);
  ASSERT_GE(fd, 0);
  ::close(fd);
  dosfs::Rewrite rewrite;
  EXPECT_FALSE(rewrite.Stage(game / "GAMESET.QN", Span("settings")));
  EXPECT_FALSE(rewrite.Commit());
  // Not in a folder only its owner writes: there the umask decides.
  const int own = dosfs::OpenRegular(home / "notes", O_RDWR | O_CREAT);
  ASSERT_GE(own, 0);
  ::close(own);
  ::umask(old);
  for (const char* name : {"MESSAGES.QN", "GAMESET.QN"}) {
    struct stat st {};
    ASSERT_EQ(::stat((game / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u) << name;
    EXPECT_EQ(st.st_gid, kGroup) << name;
  }
  struct stat st {};
  ASSERT_EQ(::stat((home / "notes").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Not even a link of the runner's own makes a file that is not there: a link planted
// to a missing ~/.ssh/authorized_keys would otherwise create it.
TEST(Links, NothingIsCreatedThroughADanglingLink) {
  ReachableDir dir;
  fs::create_symlink(dir / "missing", dir / "QN6REG.DAT");
  errno = 0;
  EXPECT_EQ(dosfs::OpenRegular(dir / "QN6REG.DAT", O_RDWR | O_CREAT), -1);
  EXPECT_EQ(errno, EACCES);
  dosfs::Rewrite rewrite;
  const dosfs::Failure f = rewrite.Stage(dir / "QN6REG.DAT", Span("names"));
  EXPECT_EQ(f.step, dosfs::Step::Create);
  EXPECT_EQ(f.error, EACCES);
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"QN6REG.DAT"});

  // A name that is no link is made as before.
  const int fd = dosfs::OpenRegular(dir / "NEW.QN", O_RDWR | O_CREAT);
  EXPECT_GE(fd, 0);
  ::close(fd);
  EXPECT_TRUE(fs::is_regular_file(dir / "NEW.QN"));
}

// A FIFO with no writer would hold a blocking open for ever; a device may do things when
// opened. Each fails at once, reached directly or through a link, for reading and for a
// rewrite, and stays what it is.
TEST(OpenRegular, AFifoADeviceOrAFolderFailsAtOnce) {
  ReachableDir dir;
  ASSERT_EQ(::mkfifo((dir / "FIFO").c_str(), 0666), 0);
  fs::create_symlink("FIFO", dir / "LINKED");
  fs::create_symlink("/dev/null", dir / "DEVICE");
  fs::create_directory(dir / "FOLDER");
  const struct {
    const char* name;
    int error;
  } cases[] = {{"FIFO", EACCES}, {"LINKED", EACCES}, {"DEVICE", EACCES}, {"FOLDER", EISDIR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int flags : {O_RDONLY, O_RDWR, O_RDWR | O_CREAT | O_TRUNC}) {
      errno = 0;
      EXPECT_EQ(dosfs::OpenRegular(dir / c.name, flags), -1);
      EXPECT_EQ(errno, c.error);
    }
    dosfs::Rewrite rewrite;
    EXPECT_EQ(rewrite.Stage(dir / c.name, Span("x")).error, c.error);
  }
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "FIFO").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"DEVICE", "FIFO", "FOLDER", "LINKED"}));
}

TEST(OpenRegular, ARegularFileComesBackBlocking) {
  ReachableDir dir;
  WriteText(dir / "GAMESET.QN", "settings");
  const int fd = dosfs::OpenToRead(dir / "GAMESET.QN");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  char buf[16] = {};
  EXPECT_EQ(::read(fd, buf, sizeof buf), 8);
  ::close(fd);
}

// Made private: a member of the group watching the folder cannot open it for writing
// before it gets the old file's modes, and keep that access once it is renamed in place.
TEST(CreateTemporary, IsPrivateWhateverTheUmask) {
  ReachableDir dir;
  const mode_t old = ::umask(0);
  std::string name;
  const int fd = dosfs::CreateTemporary((dir / "QN6REG.DAT").string(), name);
  ::umask(old);
  ASSERT_GE(fd, 0);
  struct stat st {};
  EXPECT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ::close(fd);
}

// A killed run leaves its temporary file; the next rewrite by the same user removes
// those that are surely dead (older than a minute) and nothing else.
TEST(CreateTemporary, TheNextRewriteRemovesItsUsersStaleOnes) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to make";
  ReachableDir dir;
  const auto make = [&](const std::string& name, int ageSeconds, uid_t owner) {
    WriteText(dir / name, "left");
    ASSERT_EQ(::lchown((dir / name).c_str(), owner, owner), 0);
    const timespec times[2] = {{time(nullptr) - ageSeconds, 0}, {time(nullptr) - ageSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  };
  const std::string digits = ".01234567890123456789.tmp";
  const uid_t me = ::geteuid();
  make("GAMESET.QN" + digits, 120, me);                       // stale: goes
  make("GAMESET.QN.11111111111111111111.tmp", 5, me);         // perhaps still being written
  make("GAMESET.QN.22222222222222222222.tmp", 120, me + 4000);  // another user's
  make("EMPIRES.QN" + digits, 120, me);                       // another file's
  make("GAMESET.QN.0123.tmp", 120, me);                       // not our form
  const int folder = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY);
  EXPECT_EQ(dosfs::ListTemporaries(folder).size(), 4u);
  dosfs::Rewrite rewrite;
  EXPECT_FALSE(rewrite.Stage(dir / "GAMESET.QN", Span("settings")));
  EXPECT_FALSE(rewrite.Commit());
  EXPECT_EQ(Names(dir.path()),
            (std::vector<std::string>{"EMPIRES.QN" + digits, "GAMESET.QN", "GAMESET.QN.0123.tmp",
                                      "GAMESET.QN.11111111111111111111.tmp", "GAMESET.QN.22222222222222222222.tmp"}));
  ::close(folder);
}

TEST(CreateTemporary, EachNameIsNewAndBesideTheTarget) {
  ReachableDir dir;
  const std::string target = (dir / "OUT.TXT").string();
  std::string first, second;
  const int a = dosfs::CreateTemporary(target, first);
  const int b = dosfs::CreateTemporary(target, second);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ::close(a);
  ::close(b);
  const std::regex form(std::regex_replace(target, std::regex(R"([.])"), R"(\.)") + R"(\.[0-9]{20}\.tmp)");
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  EXPECT_TRUE(std::regex_match(second, form)) << second;
  EXPECT_NE(first, second);
  EXPECT_EQ(Names(dir.path()).size(), 2u);
}

// The lock is one for every process, and outlives a rename of the files in the folder.
TEST(FolderLock, OtherProcessesWaitUntilItIsGivenBack) {
  ReachableDir dir;
  const auto tryLock = [&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
      ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  {
    const dosfs::FolderLock lock(dir.path().string());
    ASSERT_TRUE(lock.held());
    WriteText(dir / "A.tmp", "new");
    fs::rename(dir / "A.tmp", dir / "A");
    EXPECT_FALSE(tryLock());
  }
  EXPECT_TRUE(tryLock());
}

// Any member of the group can take the lock and keep it: a writer says that it waits,
// gives up after its limit, and a signal (the poll throwing) ends the wait at once.
TEST(FolderLock, AWriterWaitsOnlySoLongForALockHeldByAnother) {
  ReachableDir dir;
  const int other = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  int waiting = 0, ended = 0, polls = 0;
  dosfs::LockWait wait;
  wait.limit = std::chrono::milliseconds(300);
  wait.announceAfter = std::chrono::milliseconds(100);
  wait.waiting = [&] { ++waiting; };
  wait.ended = [&] { ++ended; };
  wait.poll = [&] { ++polls; };
  const dosfs::FolderLock lock(dir.path().string(), wait);
  EXPECT_TRUE(lock.busy());
  EXPECT_EQ(waiting, 1);
  EXPECT_EQ(ended, 1);
  EXPECT_GT(polls, 1);

  struct Signal {};
  wait.limit = std::chrono::hours(1);
  wait.announceAfter = std::chrono::milliseconds(0);
  wait.poll = [] { throw Signal{}; };
  EXPECT_THROW(dosfs::FolderLock(dir.path().string(), wait), Signal);
  EXPECT_EQ(ended, 2);

  ::close(other);
  const dosfs::FolderLock free(dir.path().string(), wait);
  EXPECT_TRUE(free.held());
  EXPECT_EQ(waiting, 2);  // not announced when nobody held it
}

}  // namespace

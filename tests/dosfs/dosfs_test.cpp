// The file rules of a shared game directory, on the library itself: which links are
// followed, that a FIFO or a device never makes an open wait, that nothing is created
// through a dangling link, temporary names, and the writers' lock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <regex>

#include "dosfs/folder_lock.h"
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

TEST_F(SharedFolder, ALinkIsFollowedOnlyWhenItsOwnerIsTheRunnerRootOrTheFolderOwner) {
  const struct {
    uid_t owner;
    bool followed;
  } cases[] = {{kRunner, true}, {0, true}, {kFolderOwner, true}, {kOther, false}};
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
  MakeLink("planted", game / "EMPIRES.QN", kFolderOwner);
  const int fd = dosfs::OpenRegular(game / "EMPIRES.QN", O_RDWR);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(errno, EACCES);
  dosfs::Rewrite rewrite;
  EXPECT_EQ(rewrite.Stage(game / "EMPIRES.QN", Span("x")).error, EACCES);
  EXPECT_EQ(ReadText(home / "bashrc"), "the runner's own\n");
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

}  // namespace

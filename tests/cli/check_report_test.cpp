// `check` in a shared game directory: what it prints from the directory cannot steer
// the sysop's terminal, and each finding comes with advice that really mends it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "qnutils_process.h"

namespace qn::cli_test {
namespace {

namespace fs = std::filesystem;

constexpr gid_t kGroup = 4371;

void Chmod(const fs::path& path, mode_t mode) { ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path; }

// A member may name an entry with ESC, OSC, BEL, C1 bytes or a line feed: printed raw it
// could retitle the terminal or forge a report line. Names from the directory are shown
// with those bytes as \xNN. Temporaries of files that are not the game's are no
// leftovers of its runs and are not listed.
TEST(CheckReport, NamesFromTheDirectoryAreShownEscaped) {
  GameDir game;
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  const std::string hostile = "N\x1b]0;owned\x07\nGAMESET.QN: fine\x9b.KV";
  game.Write(hostile, Bytes{'X', '\r', '\n'});
  Chmod(game.path() / hostile, 0666);
  game.Write("EVIL\x1b[2J.01234567890123456789.tmp", Bytes{1});
  game.Write("EMPIRES.QN.01234567890123456789.tmp", Bytes{1});

  const Result check = game.Run({"check"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_EQ(check.out.find('\x1b'), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("N\\x1B]0;owned\\x07\\x0AGAMESET.QN: fine\\x9B.KV: writable by others than its owner"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("EMPIRES.QN.01234567890123456789.tmp: a temporary file"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("EVIL"), std::string::npos) << check.out;
  EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), 2) << check.out;
}

// Access is judged by the real bits: a file its owner cannot write is read-only to the
// programs, also after the group was given access (-r--rw-r--). The advice given is run
// as given, and check is then content.
TEST(CheckReport, AFileItsOwnerCannotWriteIsReportedAndTheAdviceMendsIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to a group needs root";
  const struct {
    const char* what;
    mode_t folder, file;
    const char* report;
    const char* advice;
  } cases[] = {
      {"a private folder, chmod 444", 0755, 0444,
       "GAMESET.QN: its owner cannot write it, so the programs take it as read-only (owner root, group root, mode "
       "0444): chmod u+w GAMESET.QN\n",
       "u+w"},
      {"a shared folder, chmod 444", 02775, 0444,
       "GAMESET.QN: neither its owner nor the game directory's group 4371 can write it (owner root, group 4371, "
       "mode 0444): chmod ug+rw GAMESET.QN\n",
       "ug+rw"},
      {"a shared folder, -r--rw-r--", 02775, 0464,
       "GAMESET.QN: its owner cannot write it, so the programs take it as read-only (owner root, group 4371, mode "
       "0464): chmod ug+rw GAMESET.QN\n",
       "ug+rw"},
      {"a shared folder, the group's write bit missing", 02775, 0644,
       "GAMESET.QN: the game directory's group 4371 cannot read and write it (owner root, group 4371, mode 0644): "
       "chmod ug+rw GAMESET.QN\n",
       "ug+rw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir game;
    ASSERT_EQ(::chown(game.path().c_str(), 0, kGroup), 0);
    Chmod(game.path(), c.folder);
    ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
    ASSERT_EQ(game.Run({"check"}).out, "");
    Chmod(game.path() / "GAMESET.QN", c.file);
    const Result check = game.Run({"check"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.out, c.report);
    const std::string mend = "chmod " + std::string(c.advice) + " " + (game.path() / "GAMESET.QN").string();
    ASSERT_EQ(std::system(mend.c_str()), 0);
    EXPECT_EQ(game.Run({"check"}).out, "");
  }
}

// Each node's setup file (kvdoor -f NODE1.KV) is checked as SETUP.KV is; the door file
// is no setup file.
TEST(CheckReport, EveryNodeSetupFileIsChecked) {
  GameDir game;
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  for (const char* name : {"SETUP.KV", "NODE1.KV", "node2.kv", "DOORFILE.KV"}) {
    game.Write(name, Bytes{'D', '\r', '\n'});
    Chmod(game.path() / name, 0664);
  }
  Chmod(game.path() / "NODE1.KV", 0644);
  const Result check = game.Run({"check"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_EQ(check.out,
            "SETUP.KV: writable by others than its owner (owner root, group root, mode 0664), so KVDOOR refuses it: "
            "chmod go-w SETUP.KV\n"
            "node2.kv: writable by others than its owner (owner root, group root, mode 0664), so KVDOOR refuses it: "
            "chmod go-w node2.kv\n");
}

// A game file kept elsewhere behind a link of the sysop's, in a folder anyone can change:
// the programs refuse it, and check names that folder and the fix, not an error number.
TEST(CheckReport, AFileBehindALinkThroughAFolderOthersCanChangeIsNamedWithThatFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "the owner names of the report are root's";
  GameDir game, store;
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  const fs::path folder = store.path() / "kept";
  fs::create_directory(folder);
  fs::rename(game.path() / "GAMESET.QN", folder / "GAMESET.QN");
  fs::create_symlink(folder / "GAMESET.QN", game.path() / "GAMESET.QN");
  Chmod(folder, 0777);

  const Result check = game.Run({"check"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_EQ(check.out, "GAMESET.QN: refused: its link leads through the folder " + folder.string() +
                           " (owner root, group root, mode 0777), which others than its owner can change: chmod go-w " +
                           folder.string() + ", or put the file in a folder only you or root can change\n");
  Chmod(folder, 0755);  // the advice
  EXPECT_EQ(game.Run({"check"}).out, "");
}

}  // namespace
}  // namespace qn::cli_test

// The all-or-nothing change: killed at any step, the next run finishes it from the note
// and the folder is the old one or the new one, whole; a note is trusted to name only
// bare entries and temporaries of the very file they replace.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "dosfs/change_note.h"
#include "dosfs/game_dir.h"
#include "dosfs/rewrite.h"
#include "other_users.h"

// Named, as the test files are compiled together.
namespace change_note_test {
namespace {

namespace fs = std::filesystem;
using qn::testing_support::ReachableDir;
using Files = std::map<std::string, std::string>;

Files Contents(const fs::path& dir) {
  Files files;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

void Write(const fs::path& dir, const Files& files) {
  for (const auto& [name, text] : files) std::ofstream(dir / name, std::ios::binary) << text;
}

std::span<const uint8_t> Span(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// A change as a reset makes it: two files replaced, one replaced though it is also among
// the old game's files, two erased.
const Files kOld = {{"EMPIRES.QN", "old empires"}, {"GAMESET.QN", "old settings"}, {"EVENTS.QN", "old events"},
                    {"EVENTS2.QN", "old events 2"}, {"MESSAGES.QN", "old messages"}};
const Files kNew = {{"EMPIRES.QN", "new empires, longer"}, {"GAMESET.QN", "new settings"}, {"EVENTS.QN", "new events"}};

// Stages, writes the note, applies it and removes it, asking `faults` before each call.
dosfs::Failure Change(const fs::path& dir, const dosfs::FileFaultSeam& faults) {
  const dosfs::GameDir game = dosfs::OpenGameDir(dir);
  dosfs::ChangeNote note;
  std::vector<dosfs::Rewrite> staged(kNew.size());
  std::size_t i = 0;
  for (const auto& [name, text] : kNew) {
    dosfs::RewriteOptions options;
    options.faults = [&, n = name](dosfs::Step step) { return faults(step, n); };
    if (const dosfs::Failure f = staged[i].Stage(game.folder.get(), name, Span(text), options)) return f;
    ++i;
  }
  i = 0;
  for (const auto& [name, text] : kNew) note.renamed.push_back({name, staged[i++].HandOver()});
  note.erased = {"EVENTS2.QN", "MESSAGES.QN"};
  if (const dosfs::Failure f = dosfs::WriteChangeNote(game.folder.get(), note, faults)) return f;
  if (const dosfs::Failure f = dosfs::ApplyChange(game.folder.get(), note, faults)) return f;
  return dosfs::RemoveChangeNote(game.folder.get(), faults);
}

TEST(ChangeNote, KilledAtEveryStepTheNextRunFinishesItOrTheOldFilesStand) {
  ReachableDir clean;
  Write(clean.path(), kOld);
  int calls = 0;
  ASSERT_FALSE(Change(clean.path(), [&](dosfs::Step, const std::string&) { return ++calls, 0; }));
  const Files after = Contents(clean.path());
  ASSERT_EQ(after.size(), 3u);
  for (const auto& [name, text] : kNew) EXPECT_EQ(after.at(name), text);

  int rolledForward = 0, untouched = 0;
  for (int kill = 1; kill <= calls; ++kill) {
    SCOPED_TRACE("killed at call " + std::to_string(kill) + " of " + std::to_string(calls));
    ReachableDir dir;
    Write(dir.path(), kOld);
    const pid_t pid = ::fork();
    if (pid == 0) {
      int n = 0;
      (void)Change(dir.path(), [&](dosfs::Step, const std::string&) {
        if (++n == kill) ::_exit(9);  // no destructor runs, as after a SIGKILL
        return 0;
      });
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    const dosfs::UnfinishedChange found = dosfs::FindUnfinishedChange(dosfs::OpenGameDir(dir.path()));
    const dosfs::UnfinishedChange finished = dosfs::FinishUnfinishedChange(dosfs::OpenGameDir(dir.path()));
    EXPECT_EQ(finished.found, found.found);
    EXPECT_EQ(finished.problem, "");
    Files now = Contents(dir.path());
    // The staged copies of a run killed before its note are stale temporaries: the next
    // rewrite removes them; they are no part of the game.
    std::erase_if(now, [](const auto& file) { return file.first.ends_with(".tmp"); });
    if (found.found) {
      ++rolledForward;
      EXPECT_EQ(now, after);
    } else {
      ++untouched;
      EXPECT_EQ(now, kOld);
    }
  }
  EXPECT_GT(rolledForward, 0);
  EXPECT_GT(untouched, 0);
}

// A note names bare entries only, and a rename only a temporary of that very file; a note
// cut short is no note. Any member can plant one, and the sysop's run makes its change.
TEST(ChangeNote, OnlyAWholeNoteOfBareNamesIsTaken) {
  const dosfs::ChangeNote note{{"EVENTS2.QN"}, {{"EMPIRES.QN", "EMPIRES.QN.01234567890123456789.tmp"}}};
  EXPECT_EQ(note.Text(),
            "QNUTILS change 1\nerase EVENTS2.QN\nrename EMPIRES.QN EMPIRES.QN.01234567890123456789.tmp\nend\n");
  const auto back = dosfs::ChangeNote::FromText(note.Text());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Text(), note.Text());
  EXPECT_EQ(back->Files(), "EMPIRES.QN and EVENTS2.QN");
  for (const char* text : {
           "QNUTILS change 1\nerase EVENTS2.QN\n",                                      // cut short
           "QNUTILS change 1\nerase EVENTS2.QN\nend",                                  // last line cut
           "QNUTILS change 1\r\nend\r\n",                                               // not its line ends
           "QNUTILS change 1\nerase ../home/alice/.bashrc\nend\n",                      // not in the game
           "QNUTILS change 1\nrename EMPIRES.QN /etc/EMPIRES.QN.01234567890123456789.tmp\nend\n",
           "QNUTILS change 1\nrename EMPIRES.QN planted\nend\n",                        // not a temporary
           "QNUTILS change 2\nend\n",
       }) {
    EXPECT_FALSE(dosfs::ChangeNote::FromText(text).has_value()) << text;
  }
  // A temporary of another file is not renamed over this one.
  ReachableDir dir;
  Write(dir.path(), {{"EMPIRES.QN", "old"}, {"GAMESET.QN.01234567890123456789.tmp", "planted"}});
  const dosfs::ChangeNote other{{}, {{"EMPIRES.QN", "GAMESET.QN.01234567890123456789.tmp"}}};
  const dosfs::GameDir game = dosfs::OpenGameDir(dir.path());
  EXPECT_EQ(dosfs::ApplyChange(game.folder.get(), other).error, EACCES);
  EXPECT_EQ(Contents(dir.path()).at("EMPIRES.QN"), "old");
  // A damaged note is reported, and left for the sysop to look at.
  Write(dir.path(), {{dosfs::kChangeNoteFile, "QNUTILS change 1\nerase EVENTS2.QN\n"}});
  const dosfs::UnfinishedChange damaged = dosfs::FinishUnfinishedChange(game);
  EXPECT_TRUE(damaged.found);
  EXPECT_NE(damaged.problem.find("is not a whole change note"), std::string::npos) << damaged.problem;
  EXPECT_TRUE(fs::exists(dir / dosfs::kChangeNoteFile));
}

}  // namespace
}  // namespace change_note_test

// Appends to ERRORS.LOG and MESSAGES.QN from several processes at once: our writers take
// turns and lose no record, and a line another program appends with O_APPEND at the same
// moment stays whole beside ours.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data/event_files.h"
#include "data/game_data.h"
#include "data/game_state.h"
#include "data_test_support.h"

namespace qn {
namespace {

constexpr int kRecordsEach = 150;

// Runs each body in a process of its own, all at once; true when every one ended with 0.
bool AllAtOnce(const std::vector<std::function<void()>>& bodies) {
  std::vector<pid_t> pids;
  for (const auto& body : bodies) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      try {
        body();
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    pids.push_back(pid);
  }
  bool ok = true;
  for (const pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok;
}

TEST(Appends, TwoLoggersAndAnotherProgramLoseNoLineAndMixNone) {
  testing_support::TempDir dir;
  const auto logger = [&](char who) {
    return [&dir, who] {
      DosFiles files(dir.path());
      for (int i = 0; i < kRecordsEach; ++i) LogError(files, std::string(1, who) + " line " + std::to_string(i));
    };
  };
  // Another program (the game, a script) appending a line in one write, as O_APPEND does.
  const auto other = [&dir] {
    const int fd = ::open((dir.path() / "ERRORS.LOG").c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0) ::_exit(1);
    for (int i = 0; i < kRecordsEach; ++i) {
      const std::string line = "other program's line " + std::to_string(i) + "\r\n";
      if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(1);
    }
    ::close(fd);
  };
  ASSERT_TRUE(AllAtOnce({logger('A'), logger('B'), other}));

  std::set<std::string> want;
  for (int i = 0; i < kRecordsEach; ++i) {
    want.insert("A line " + std::to_string(i));
    want.insert("B line " + std::to_string(i));
    want.insert("other program's line " + std::to_string(i));
  }
  const testing_support::Bytes log = testing_support::ReadBytes(dir.path() / "ERRORS.LOG");
  const std::string text(log.begin(), log.end());
  std::multiset<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "the log ends in half a line";
    lines.insert(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), want);
  EXPECT_EQ(lines.size(), want.size()) << "a line was lost, doubled or mixed";
}

// Two runs posting notices at once (two sysops' editors): every notice is a whole record.
TEST(Appends, TwoRunsPostingNoticesLoseNone) {
  testing_support::TempDir dir;
  const auto poster = [&](char who) {
    return [&dir, who] {
      GameState state{DosFiles(dir.path())};
      for (int i = 0; i < kRecordsEach; ++i) PostNotice(state, std::string(1, who) + " notice " + std::to_string(i));
    };
  };
  ASSERT_TRUE(AllAtOnce({poster('A'), poster('B')}));
  const testing_support::Bytes file = testing_support::ReadBytes(dir.path() / "MESSAGES.QN");
  ASSERT_EQ(file.size() % MessageRecord::kSize, 0u);
  std::multiset<std::string> notices;
  for (std::size_t at = 0; at < file.size(); at += MessageRecord::kSize) {
    MessageRecord m;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), MessageRecord::kSize, m.bytes.begin());
    notices.insert(m.Get(MessageRecord::Line(1)));
  }
  EXPECT_EQ(notices.size(), 2u * kRecordsEach);
  for (const char who : {'A', 'B'})
    for (int i = 0; i < kRecordsEach; ++i)
      EXPECT_EQ(notices.count(std::string(1, who) + " notice " + std::to_string(i)), 1u) << who << i;
}

}  // namespace
}  // namespace qn

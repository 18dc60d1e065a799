// A test program for the test of the record machinery (records_test.sh), run through
// tests/unless_passed.sh as every test program is: one test passes, and one skips while
// the tool it needs is not on PATH, as the score page's tests do without Chromium.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

bool ToolOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (::access((dirs.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

TEST(Fixture, Passes) {
  // QN_FIXTURE_FAIL=1 makes the run fail.
  const char* fail = std::getenv("QN_FIXTURE_FAIL");
  EXPECT_TRUE(fail == nullptr || std::string(fail) != "1");
}

TEST(Fixture, NeedsTheTool) {
  if (!ToolOnPath("fixture-tool")) GTEST_SKIP() << "no fixture-tool on PATH";
  EXPECT_EQ(std::system("fixture-tool --version >/dev/null"), 0);
}

}  // namespace

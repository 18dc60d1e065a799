// The subcommands that read on game files far larger than memory, and on files with
// holes: check's answer is the one reading every byte gives, in a fixed amount of
// memory, and the others read the one record they need. And check on a record file that
// is no file at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "address_sanitizer.h"
#include "qnutils_process.h"

namespace qn::cli_test {
namespace {

constexpr int64_t kMessageSize = 1731;
constexpr int64_t kHundredGigabytes = int64_t{100} << 30;

#ifdef QN_TEST_ASAN
// AddressSanitizer maps terabytes of shadow memory at start-up, so no program of this
// build starts under a 1 GB limit; the plain build runs with it.
const std::optional<std::size_t> kGigabyte;
#else
const std::optional<std::size_t> kGigabyte = std::size_t{1} << 30;
#endif
// The length byte of line `line` (1..20) of message `n` (from 1).
constexpr int64_t LineLengthAt(int64_t n, int line) { return (n - 1) * kMessageSize + 105 + (line - 1) * 81; }

std::string TooLong(int64_t n, int line, int length) {
  return "MESSAGES.QN: message " + std::to_string(n) + ", line " + std::to_string(line) + ": length " +
         std::to_string(length) + " is above its capacity 80\n";
}

// The file made, or grown, to `size` bytes: hole but what it held and the bytes given.
// False when the file system cannot do that.
bool WriteSparse(const GameDir& game, const std::string& name, int64_t size,
                 const std::vector<std::pair<int64_t, uint8_t>>& bytes = {}) {
  const int fd = ::open((game.path() / name).c_str(), O_RDWR | O_CREAT, 0644);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, size) == 0;
  for (const auto& [at, value] : bytes) ok = ok && ::pwrite(fd, &value, 1, at) == 1;
  return ::close(fd) == 0 && ok;
}

// Whether the file system reports the holes of the file; where it does not, check reads
// every byte of it.
bool HasHoles(const GameDir& game, const std::string& name) {
  const int fd = ::open((game.path() / name).c_str(), O_RDONLY);
  if (fd < 0) return false;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
  ::close(fd);
  return hole >= 0 && hole < size;
}

TEST(LargeFiles, CheckOverHolesGivesTheAnswerOfReadingEveryByte) {
  const int64_t size = 3000 * kMessageSize + 700;
  const std::vector<std::pair<int64_t, uint8_t>> damage = {
      {LineLengthAt(1, 1), 81},
      {LineLengthAt(2, 1) - 105, 'X'},  // a kind byte: data, but nothing to report
      {LineLengthAt(1000, 20), 90},
      {LineLengthAt(1001, 1), 81},  // the next record, in the same block
      // Message 2000 starts in a block of its own that holds nothing; its last line's
      // length byte is in the next block.
      {LineLengthAt(2000, 20), 255},
      {LineLengthAt(3000, 20), 81},  // the last whole record, before the partial one
      {size - 1, 81},                // in the partial record: not a message
  };
  const std::string expected = "MESSAGES.QN: a partial last record (700 of 1731 bytes)\n" + TooLong(1, 1, 81) +
                               TooLong(1000, 20, 90) + TooLong(1001, 1, 81) + TooLong(2000, 20, 255) +
                               TooLong(3000, 20, 81);
  static_assert(LineLengthAt(2000, 1) - 105 < 845 * 4096 && LineLengthAt(2000, 20) >= 845 * 4096);

  GameDir sparse;
  ASSERT_EQ(sparse.Run({"reset", "--yes"}).exitCode, 0);
  ASSERT_TRUE(WriteSparse(sparse, "MESSAGES.QN", size, damage));
  const Result fromHoles = sparse.Run({"check"});
  EXPECT_EQ(fromHoles.exitCode, 1) << fromHoles.err;
  EXPECT_EQ(fromHoles.out, expected);

  GameDir dense;  // the same bytes, every one of them written
  ASSERT_EQ(dense.Run({"reset", "--yes"}).exitCode, 0);
  dense.Write("MESSAGES.QN", sparse.Read("MESSAGES.QN"));
  const Result fromBytes = dense.Run({"check"});
  EXPECT_EQ(fromBytes.exitCode, 1) << fromBytes.err;
  EXPECT_EQ(fromBytes.out, expected);
}

TEST(LargeFiles, AHundredGigabyteMessageFileIsCheckedWithinAGigabyteOfAddressSpace) {
  GameDir game;
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  const int64_t size = kHundredGigabytes;  // 62,030,145 messages and 1,405 bytes
  const int64_t last = size / kMessageSize;
  if (!WriteSparse(game, "MESSAGES.QN", size, {{LineLengthAt(1, 2), 81}, {LineLengthAt(last, 20), 200}})) {
    GTEST_SKIP() << "the file system here cannot hold a sparse file of 100 GB";
  }
  if (!HasHoles(game, "MESSAGES.QN")) {
    GTEST_SKIP() << "the file system here reports no holes: checking 100 GB would read all of it";
  }
  const Result r = game.Run({"check"}, "", kGigabyte);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out, "MESSAGES.QN: a partial last record (1405 of 1731 bytes)\n" + TooLong(1, 2, 81) +
                       TooLong(last, 20, 200));
  EXPECT_EQ(r.err, "");
}

TEST(LargeFiles, TheOtherSubcommandsReadOnlyTheRecordTheyNeed) {
  const struct {
    const char* command;
    const char* file;
  } cases[] = {{"settings", "QN6REG.DAT"}, {"empires", "EMPIRES.QN"}, {"bulletin", "EMPIRES.QN"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    GameDir game;
    ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
    const Result before = game.Run({c.command});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    if (!WriteSparse(game, c.file, kHundredGigabytes)) GTEST_SKIP() << "no sparse file of 100 GB here";
    const Result r = game.Run({c.command}, "", kGigabyte);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, before.out);
  }
}

TEST(CheckCommand, AFifoInPlaceOfARecordFileIsReportedWithoutWaitingForAWriter) {
  GameDir game;
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  ASSERT_EQ(::mkfifo((game.path() / "MESSAGES.QN").c_str(), 0644), 0);
  const Result r = game.Run({"check"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out, "MESSAGES.QN: cannot be read (error 5)\n");
}

}  // namespace
}  // namespace qn::cli_test

// qnutils check on record files far larger than memory, and on files with holes: the
// answer is the one reading every byte gives, in a fixed amount of memory. And on a
// record file that is no file at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qnutils_process.h"

#if defined(__SANITIZE_ADDRESS__)
#define QN_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QN_TEST_ASAN 1
#endif
#endif

namespace qn::cli_test {
namespace {

constexpr int64_t kMessageSize = 1731;
// The length byte of line `line` (1..20) of message `n` (from 1).
constexpr int64_t LineLengthAt(int64_t n, int line) { return (n - 1) * kMessageSize + 105 + (line - 1) * 81; }

std::string TooLong(int64_t n, int line, int length) {
  return "MESSAGES.QN: message " + std::to_string(n) + ", line " + std::to_string(line) + ": length " +
         std::to_string(length) + " is above its capacity 80\n";
}

// MESSAGES.QN of `size` bytes, all hole but the bytes given; false when the file system
// cannot make it.
bool WriteSparse(const GameDir& game, int64_t size, const std::vector<std::pair<int64_t, uint8_t>>& bytes) {
  const int fd = ::open((game.path() / "MESSAGES.QN").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, size) == 0;
  for (const auto& [at, value] : bytes) ok = ok && ::pwrite(fd, &value, 1, at) == 1;
  return ::close(fd) == 0 && ok;
}

// Whether the file system reports the holes of MESSAGES.QN; where it does not, every
// byte of the file is read.
bool HasHoles(const GameDir& game) {
  const int fd = ::open((game.path() / "MESSAGES.QN").c_str(), O_RDONLY);
  if (fd < 0) return false;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
  ::close(fd);
  return hole >= 0 && hole < size;
}

TEST(CheckReading, HolesGiveTheAnswerOfReadingEveryByte) {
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
  ASSERT_TRUE(WriteSparse(sparse, size, damage));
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

TEST(CheckReading, AHundredGigabyteMessageFileIsCheckedWithinAGigabyteOfAddressSpace) {
  GameDir game;
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  const int64_t size = int64_t{100} << 30;  // 62,030,145 messages and 1,405 bytes
  const int64_t last = size / kMessageSize;
  if (!WriteSparse(game, size, {{LineLengthAt(1, 2), 81}, {LineLengthAt(last, 20), 200}})) {
    GTEST_SKIP() << "the file system here cannot hold a sparse file of 100 GB";
  }
  if (!HasHoles(game)) GTEST_SKIP() << "the file system here reports no holes: checking 100 GB would read all of it";

#ifdef QN_TEST_ASAN
  // AddressSanitizer maps terabytes of shadow memory at start-up, so no program of this
  // build starts under a 1 GB limit; the plain build runs with it.
  const std::optional<std::size_t> limit;
#else
  const std::optional<std::size_t> limit = std::size_t{1} << 30;
#endif
  const Result r = game.Run({"check"}, limit);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out, "MESSAGES.QN: a partial last record (1405 of 1731 bytes)\n" + TooLong(1, 2, 81) +
                       TooLong(last, 20, 200));
  EXPECT_EQ(r.err, "");
}

TEST(CheckReading, AFifoInPlaceOfARecordFileIsReportedWithoutWaitingForAWriter) {
  GameDir game;
  ASSERT_EQ(game.Run({"reset", "--yes"}).exitCode, 0);
  ASSERT_EQ(::mkfifo((game.path() / "MESSAGES.QN").c_str(), 0644), 0);
  const Result r = game.Run({"check"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out, "MESSAGES.QN: cannot be read (error 5)\n");
}

}  // namespace
}  // namespace qn::cli_test

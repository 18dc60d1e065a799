// The text routines and the DOS text reader, checked directly.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "dos_file.h"
#include "door_values.h"
#include "kvdoor_process.h"
#include "line_mapped.h"
#include "text_routines.h"

namespace kvtest {
namespace {
using namespace qn::kvdoor;
using namespace std::string_literals;

// ParseNumber is checked with the flag set and with it clear.
TEST(NumberParsing, FlagRuleAndDigitRuns) {
  struct Case {
    std::string text;
    bool flag;
    int32_t value;
  };
  // With the flag set, empty or blank text gives 1 and digits are read when present ("7E" gives
  // 7). Without it, the first run of digits is taken, a minus sign is ignored, values past
  // INT32_MAX clamp to it, and an embedded NUL ends the text ("4\0" "2" gives 4; "\0Y" with the
  // flag gives 1, as empty text does).
  const Case cases[] = {
      {"Y", true, 1},          {"yes", true, 1},         {"GR", true, 1},           {"color", true, 1},
      {"", true, 1},           {" \t\r\n", true, 1},     {"N", true, 0},            {"no", true, 0},
      {"MONO", true, 0},       {"0", true, 0},           {"1", true, 1},            {"-1", true, 1},
      {"  c", true, 1},        {"x Y", true, 0},         {"7E", true, 7},           {"YES", false, 0},
      {"", false, 0},          {"2400 BAUD", false, 2400}, {"COM2:", false, 2},     {"LOCAL", false, 0},
      {"19200,N,8,1", false, 19200}, {"line 5", false, 5}, {"-1", false, 1},        {"12ab34", false, 12},
      {"2147483647", false, 2147483647}, {"2147483648", false, INT32_MAX},
      {"99999999999999999999", false, INT32_MAX}, {"0000000000000000000042", false, 42},
      {"\xB9" "5", false, 5},  {"\xA0Y", true, 0},      {"4\0" "2"s, false, 4},    {"\0Y"s, true, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseNumber(c.text, c.flag), c.value) << '"' << c.text << "\" flag " << c.flag;
  }
}

// Only the first 255 characters are looked at: 254 x's put the 7 at position 255, so it counts;
// 255 x's push it to 256, so the result is 0.
TEST(NumberParsing, OnlyTheFirst255CharactersCount) {
  EXPECT_EQ(ParseNumber(std::string(254, 'x') + "7", false), 7);
  EXPECT_EQ(ParseNumber(std::string(255, 'x') + "7", false), 0);
}

// The COM argument is read like a 16-bit C integer: leading blanks and one sign are allowed,
// parsing stops at the first non-digit, and overflow keeps the low 16 bits.
TEST(ComArgument, SixteenBitCInteger) {
  struct Case {
    std::string text;
    int16_t value;
  };
  // 70000 − 65536 = 4464; 10^14 leaves 16384 modulo 65536, so 99999999999999 gives 16383; a sign
  // followed by a blank gives 0.
  const Case cases[] = {{"2", 2},     {"COM1", 0},   {"", 0},          {" \t8", 8},     {"+3", 3},
                        {"-1", -1},   {"5x", 5},     {"32767", 32767}, {"32768", -32768}, {"65536", 0},
                        {"70000", 4464}, {"-", 0},   {"- 1", 0},       {"99999999999999", 16383}};
  for (const auto& c : cases) EXPECT_EQ(ParseComArgument(c.text), c.value) << '"' << c.text << '"';
}

// TrimLine drops leading blanks (space, tab, VT, FF, CR) and a single trailing LF, but keeps
// trailing spaces, a trailing CR and a 0xA0 byte.
TEST(LineTrimming, LeadingBlanksAndOneLineFeed) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {{"   JOHN DOE  \n", "JOHN DOE  "}, {"\t\v\f\r JOHN", "JOHN"}, {"JOHN\r", "JOHN\r"},
                        {"JOHN\n\n", "JOHN\n"},            {"\n", ""},              {"", ""},
                        {" \xA0 X", "\xA0 X"}};
  for (const auto& c : cases) {
    std::string text = c.in;
    TrimLine(text);
    EXPECT_EQ(text, c.out) << '"' << c.in << '"';
  }
}

// Every character the DOS text reader hands out, in order.
std::string ReadAllText(const std::string& path) {
  auto file = DosTextFile::Open(path);
  EXPECT_TRUE(file);
  std::string text;
  // Get returns a negative value at the end; a failed open leaves file empty, and the string stays
  // empty.
  for (int c; file && (c = file->Get()) >= 0;) text.push_back(static_cast<char>(c));
  return text;
}

TEST(DosTextReader, CrLfBecomesLfAcrossBufferEdges) {
  TempDir dir;
  // The reader fills 64 KB at a time: put a CR LF on each side of that edge.
  for (std::size_t crAt : {65534u, 65535u, 65536u}) {
    std::string bytes(crAt, 'a');
    // Only the CR directly before an LF is dropped; lone CRs, including a final one, stay.
    bytes += "\r\nb\rc\r";
    dir.Write("F", bytes);
    EXPECT_EQ(ReadAllText(dir / "F"), std::string(crAt, 'a') + "\nb\rc\r") << crAt;
  }
  // A 0x1A byte ends the text, and of "\r\r\n" only the second CR is dropped.
  dir.Write("G", "a\r\r\nb\x1A" "c\r\n");
  EXPECT_EQ(ReadAllText(dir / "G"), "a\r\nb");
}

TEST(DosTextReader, FoldersAndMissingFilesDoNotOpen) {
  TempDir dir;
  dir.MakeFolder("D");
  EXPECT_FALSE(DosTextFile::Open(dir / "D"));
  EXPECT_FALSE(DosTextFile::Open(dir / "missing"));
  EXPECT_FALSE(DosTextFile::Open(""));
  EXPECT_FALSE(ReadBinaryPrefix(dir / "D", 128));
}

// The text of line n as fetching it on its own gives it: start at the top,
// read a piece n times, a read at the end keeps the previous piece.
std::string FetchOnItsOwn(const std::string& path, int32_t n) {
  auto file = DosTextFile::Open(path);
  std::string buffer;
  // Each ReadPiece advances one piece, so line n is the buffer after the nth read.
  for (int32_t i = 0; i < n; ++i) file->ReadPiece(buffer, kLinePiece);
  // Text after an embedded NUL does not count, as the file holding "N\0UL" checks.
  buffer = std::string(UpToNul(buffer));
  TrimLine(buffer);
  return buffer;
}

// For each requested number, FetchLines must give the same text as a fresh fetch of that line,
// across short, empty, overlong, NUL-holding and CR-only lines.
TEST(LineFetch, OnePassGivesWhatSeparateFetchesGive) {
  const std::string long300(300, 'L');
  const std::vector<std::string> files = {
      "",
      "\r\n",
      "ONE",
      "ONE\r\nTWO\r\nTHREE",
      "ONE\nTWO\n\n\nFIVE\n",
      std::string(254, 'A') + "\r\nB\r\n",
      std::string(253, 'A') + "\r\nB\r\n",
      long300 + "\n" + long300 + long300 + "\nEND",
      "  lead\r\n\ttab\r\n\x1A" "after\r\n",
      "N\0UL\nX\0\nY"s,
      "cr\rcr\r\r\nlast\r",
  };
  TempDir dir;
  for (std::size_t f = 0; f < files.size(); ++f) {
    dir.Write("F", files[f]);
    std::vector<int32_t> numbers;
    for (int32_t n = 1; n <= 9; ++n) numbers.push_back(n);
    numbers.push_back(4);
    auto file = DosTextFile::Open(dir / "F");
    std::vector<std::string> texts = FetchLines(*file, numbers);
    ASSERT_EQ(texts.size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      EXPECT_EQ(texts[i], FetchOnItsOwn(dir / "F", numbers[i])) << "file " << f << " line " << numbers[i];
    }
    // Beyond the end, however far, is the last piece.
    auto again = DosTextFile::Open(dir / "F");
    EXPECT_EQ(FetchLines(*again, {INT32_MAX})[0], FetchOnItsOwn(dir / "F", 40)) << "file " << f;
  }
}

}  // namespace
}  // namespace kvtest

// EVENTS.QN, MESSAGES.QN and REPORTS.QN.
#include <gtest/gtest.h>

#include "data/event_files.h"
#include "data/game_state.h"
#include "data_test_support.h"

namespace qn {
namespace {

using namespace testing_support;

// Joins byte strings in order, for files built from several records.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

template <std::size_t N>
Bytes BytesOfRecord(const FixedRecord<N>& r) {
  return Bytes(r.bytes.begin(), r.bytes.end());
}

struct EventFilesTest : ::testing::Test {
  TempDir dir;
  GameState state{DosFiles{dir.path()}};
  void SetUp() override { state.currentGameDay = Real48::FromDouble(1500.5); }

  // A record filled with fill except for its event code, so a test can tell which bytes a routine
  // changed.
  static Bytes Event(int16_t code, uint8_t fill) {
    EventRecord e;
    e.bytes.fill(fill);
    e.Set(EventRecord::kEventCode, code);
    return BytesOfRecord(e);
  }
  // A blanked event with only the code and the amount set.
  static EventRecord NewEvent() {
    EventRecord e;
    BlankEvent(e);
    e.Set(EventRecord::kEventCode, 1000);
    e.Set(EventRecord::kAmount, 7);
    return e;
  }
};

TEST_F(EventFilesTest, ABlankEventSetsItsFieldsAndLeavesTheRest) {
  EventRecord e;
  e.bytes.fill(0xAA);
  BlankEvent(e);
  for (std::size_t i = 0; i < EventRecord::kSize; ++i) {
    // BlankEvent leaves offsets 26-29, 71-74 and 79-278 as they were and zeroes every other byte;
    // the 0xAA fill shows which bytes it touched.
    const bool untouched = (i >= 26 && i <= 29) || (i >= 71 && i <= 74) || (i >= 79 && i <= 278);
    EXPECT_EQ(e.bytes[i], untouched ? 0xAA : 0) << i;
  }
}

TEST_F(EventFilesTest, ABlankMessageIsSpacesAndZeros) {
  MessageRecord m;
  m.bytes.fill(0xAA);
  BlankMessage(m);
  // A blank message is 1731 bytes: a space at 0, zeros, and twenty 81-byte lines from offset 105,
  // each a length byte of 80 followed by 80 spaces.
  Bytes expected(1731, 0);
  expected[0] = ' ';
  for (int n = 0; n < 20; ++n) {
    expected[105 + 81 * n] = 80;
    std::fill_n(expected.begin() + 106 + 81 * n, 80, ' ');
  }
  EXPECT_EQ(BytesOfRecord(m), expected);
}

TEST_F(EventFilesTest, AddMessageAppendsWithTheCurrentGameDay) {
  const Bytes existing(1731, 0x11);
  WriteBytes(dir / "MESSAGES.QN", existing);
  MessageRecord m;
  BlankMessage(m);
  m.Set(MessageRecord::Line(1), "hello");
  m.Set(MessageRecord::kTimeStamp, Real48::FromLong(3));  // replaced
  // AddMessage overwrites the stamp with the current game day and appends after the existing
  // record, leaving that record untouched.
  AddMessage(state, m);

  const Bytes file = ReadBytes(dir / "MESSAGES.QN");
  ASSERT_EQ(file.size(), 2u * 1731);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 1731), existing);
  // The expected record is m carrying the stamp AddMessage put in.
  m.Set(MessageRecord::kTimeStamp, state.currentGameDay);
  EXPECT_EQ(Bytes(file.begin() + 1731, file.end()), BytesOfRecord(m));
}

TEST_F(EventFilesTest, ANoticeCarriesTheTextAndEverySlotsPlayerId) {
  DefaultNamesRecord(state.names);
  FillNewEmpireTable(state);  // slot 'A' is the computer (id 0), the others empty (-1)
  state.empires['C'].Set(EmpireRecord::kPlayerId, 1234);
  const std::string text = "Someone has edited the " + std::string(67, 'x');  // 90 characters
  PostNotice(state, text);

  const Bytes file = ReadBytes(dir / "MESSAGES.QN");
  ASSERT_EQ(file.size(), 1731u);
  // The notice starts with 0x40, then an int32 -1, then one int32 player id per slot from offset
  // 5: 0 for slot 0, 1234 for slot 2, and -1 for the empty ones.
  EXPECT_EQ(file[0], 0x40);
  EXPECT_EQ(LoadLE<int32_t>(file.data() + 1), -1);
  EXPECT_EQ(LoadLE<int32_t>(file.data() + 5), 0);
  EXPECT_EQ(LoadLE<int32_t>(file.data() + 5 + 4 * 2), 1234);
  for (int slot : {1, 3, 24}) EXPECT_EQ(LoadLE<int32_t>(file.data() + 5 + 4 * slot), -1) << slot;
  EXPECT_EQ(file[105], 80);
  EXPECT_EQ(std::string(file.begin() + 106, file.begin() + 186), text.substr(0, 80));
  EXPECT_EQ(file[186], 2);
  EXPECT_EQ(std::string(file.begin() + 187, file.begin() + 267), "/S" + std::string(78, ' '));
  for (int n = 3; n <= 20; ++n) {
    const std::size_t line = 105 + 81 * (n - 1);
    EXPECT_EQ(file[line], 80);
    EXPECT_EQ(std::string(file.begin() + line + 1, file.begin() + line + 81), std::string(80, ' '));
  }
  // The stamp takes the last 6 bytes of the record, 1725 to 1730.
  EXPECT_EQ(Real48::Load(file.data() + 1725), state.currentGameDay);
}

TEST_F(EventFilesTest, AReadOnlyMessageFileStopsTheProgram) {
  WriteBytes(dir / "MESSAGES.QN", Bytes(1731, 0));
  MakeReadOnly(dir / "MESSAGES.QN");
  // PostNotice raises access denied rather than returning it, and the file keeps its old bytes.
  EXPECT_EQ(RunErrorOf([&] { PostNotice(state, "Someone has edited the Food"); }), dos::kAccessDenied);
  EXPECT_EQ(ReadBytes(dir / "MESSAGES.QN"), Bytes(1731, 0));
}

struct ReportsTest : EventFilesTest {
  // A 1220-byte report: an int32 owner, ten 121-byte lines from offset 4, each holding 120 copies
  // of letter, and a time stamp.
  static ReportRecord Report(int32_t owner, char letter) {
    ReportRecord r;
    r.Set(ReportRecord::kOwnerId, owner);
    for (int n = 1; n <= 10; ++n) r.Set(ReportRecord::Line(n), std::string(120, letter));
    r.Set(ReportRecord::kTimeStamp, Real48::FromLong(5));
    return r;
  }
  // What blanking makes of a report: owner 0, each line's length byte 0 with its characters kept,
  // and the stamp set to day.
  static ReportRecord Blanked(ReportRecord r, Real48 day) {
    r.Set(ReportRecord::kOwnerId, 0);
    for (int n = 0; n < 10; ++n) r.bytes[4 + 121 * n] = 0;  // the characters stay
    r.Set(ReportRecord::kTimeStamp, day);
    return r;
  }
};

TEST_F(ReportsTest, BlanksThePlayersReportsAndRewritesTheOthersUnchanged) {
  const ReportRecord mine1 = Report(3, 'a'), other = Report(5, 'b'), mine2 = Report(3, 'c'), empty = Report(-1, 'd');
  WriteBytes(dir / "REPORTS.QN",
             Concat({BytesOfRecord(mine1), BytesOfRecord(other), BytesOfRecord(mine2), BytesOfRecord(empty)}));
  // Only the records owned by player 3, the first and the third, are blanked; the others are
  // rewritten byte for byte.
  BlankReportsOfPlayer(state, 3);
  const Real48 day = state.currentGameDay;
  EXPECT_EQ(ReadBytes(dir / "REPORTS.QN"),
            Concat({BytesOfRecord(Blanked(mine1, day)), BytesOfRecord(other), BytesOfRecord(Blanked(mine2, day)),
                    BytesOfRecord(empty)}));

  // The id arrives as a 16-bit number and is widened with its sign: -1 is FF FF FF FF.
  BlankReportsOfPlayer(state, -1);
  const Bytes file = ReadBytes(dir / "REPORTS.QN");
  // This time the record with owner -1, the fourth at offset 3 x 1220, is the one blanked.
  EXPECT_EQ(Bytes(file.begin() + 3 * 1220, file.end()), BytesOfRecord(Blanked(empty, day)));
}

TEST_F(ReportsTest, WithoutAReportFileThereIsNothingToDo) {
  // With no REPORTS.QN the call returns without creating one.
  BlankReportsOfPlayer(state, 3);
  EXPECT_FALSE(std::filesystem::exists(dir / "REPORTS.QN"));
}

TEST_F(ReportsTest, APartialLastRecordStopsAfterTheWholeOnesAreRewritten) {
  const ReportRecord mine = Report(3, 'a');
  // One whole record followed by 600 bytes, less than a record.
  WriteBytes(dir / "REPORTS.QN", Concat({BytesOfRecord(mine), Bytes(600, 0x33)}));
  // The whole record is blanked and written back before the read of the partial one fails, and the
  // partial bytes stay as they were.
  EXPECT_EQ(RunErrorOf([&] { BlankReportsOfPlayer(state, 3); }), dos::kDiskReadError);
  EXPECT_EQ(ReadBytes(dir / "REPORTS.QN"),
            Concat({BytesOfRecord(Blanked(mine, state.currentGameDay)), Bytes(600, 0x33)}));
}

}  // namespace
}  // namespace qn

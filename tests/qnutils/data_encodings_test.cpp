/*
 * Checks the byte encodings of the data files: little-endian integers, length-prefixed strings in
 * fixed-capacity fields, and FixedRecord, whose Field, TextField and ArrayField descriptors place
 * typed values at byte offsets and raise the range check error when a field would run past the
 * record.
 */
#include <gtest/gtest.h>

#include "data/encodings.h"
#include "data_test_support.h"

namespace qn {
namespace {

using testing_support::RunErrorOf;

TEST(Encodings, IntegersAreLittleEndianWhateverTheHost) {
  uint8_t b[4] = {};
  StoreLE<int32_t>(b, 10000000);
  // 10000000 is 0x00989680, stored lowest byte first.
  EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{0x80, 0x96, 0x98, 0x00}));
  StoreLE<int32_t>(b, -1);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(LoadLE<int32_t>(b), -1);
  EXPECT_EQ(LoadLE<uint32_t>(b), 0xFFFFFFFFu);
  // Narrower loads read only the leading bytes of the same buffer.
  EXPECT_EQ(LoadLE<int16_t>(b), -1);
  EXPECT_EQ(LoadLE<uint16_t>(b), 65535);

  const uint8_t mixed[4] = {0x34, 0x12, 0x00, 0x80};
  EXPECT_EQ(LoadLE<int16_t>(mixed), 0x1234);
  // The top byte 0x80 sets the sign bit, so the 32-bit value is the most negative int32 plus
  // 0x1234.
  EXPECT_EQ(LoadLE<int32_t>(mixed), INT32_MIN + 0x1234);
}

struct CountedStringTest : ::testing::Test {
  // A capacity-30 field between two sentinels.
  std::array<uint8_t, 33> buf{};
  // The field starts one byte in, so buf[0] and buf[32] are sentinels on either side of its length
  // byte and 30 characters.
  uint8_t* field = buf.data() + 1;
  void SetUp() override { buf.fill(0xEE); }
};

TEST_F(CountedStringTest, StoringWritesTheLengthAndTheCharactersOnly) {
  StoreCounted(field, 30, "");
  EXPECT_EQ(field[0], 0);
  EXPECT_EQ(field[1], 0xEE);  // the bytes behind stay
  EXPECT_EQ(LoadCounted(field, 30), "");

  StoreCounted(field, 30, "Warbirds and more");
  StoreCounted(field, 30, "Mines");
  EXPECT_EQ(LoadCounted(field, 30), "Mines");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field + 1), 17), "Minesrds and more");  // the old tail
  // field[18] lies just past the 17 characters the longer text used, so it still holds the
  // sentinel fill.
  EXPECT_EQ(field[18], 0xEE);
}

TEST_F(CountedStringTest, LongTextsAreCutToTheCapacity) {
  const std::string text35 = "abcdefghijklmnopqrstuvwxyz012345678";
  StoreCounted(field, 30, text35);
  // A 35-character text stores length 30 and 30 characters, filling the field up to but not over
  // the last sentinel.
  EXPECT_EQ(field[0], 30);
  EXPECT_EQ(LoadCounted(field, 30), text35.substr(0, 30));
  EXPECT_EQ(buf.back(), 0xEE);  // nothing beyond the field
}

TEST_F(CountedStringTest, ADamagedLengthByteReadsAsTheCapacity) {
  StoreCounted(field, 30, std::string(30, 'x'));
  // A length of 200 exceeds the capacity of 30; LoadCounted clamps it instead of reading 200
  // bytes.
  field[0] = 200;
  EXPECT_EQ(LoadCounted(field, 30), std::string(30, 'x'));  // the sentinel behind is not read
}

TEST(FixedRecord, TypedFieldsAtTheirOffsets) {
  FixedRecord<16> r;
  r.Set(Field<int16_t>{0}, -2);
  r.Set(Field<int32_t>{2}, 1000);
  r.Set(Field<Real48>{6}, Real48::FromLong(1));
  r.Set(Field<char>{12}, '@');
  r.Set(Field<bool>{13}, true);
  // TextField{14, 1} has capacity 1, so "xyz" is stored as length 1 at byte 14 and 'x' at byte 15.
  r.Set(TextField{14, 1}, "xyz");
  EXPECT_EQ(r.bytes, (std::array<uint8_t, 16>{0xFE, 0xFF, 0xE8, 0x03, 0, 0, 0x81, 0, 0, 0, 0, 0, '@', 1, 1, 'x'}));
  EXPECT_EQ(r.Get(Field<int16_t>{0}), -2);
  EXPECT_EQ(r.Get(Field<uint16_t>{0}), 65534);
  EXPECT_EQ(r.Get(Field<Real48>{6}).ToLong(), 1);
  // Element 1 of a 16-bit array at offset 0 sits at offset 2 and reads the low half of the int32
  // 1000.
  EXPECT_EQ(r.Get(ArrayField<int16_t>{0, 2}[1]), 1000);

  // A 4-byte field at offset 14 would end at 18, past the 16-byte record.
  EXPECT_EQ(RunErrorOf([&] { r.Set(Field<int32_t>{14}, 1); }), kRangeCheckError);
  // Index 2 is outside a two-element array.
  EXPECT_EQ(RunErrorOf([&] { (void)ArrayField<int16_t>{0, 2}[2]; }), kRangeCheckError);
}

}  // namespace
}  // namespace qn

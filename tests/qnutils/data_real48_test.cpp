#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "data/real48.h"
#include "data_test_support.h"

namespace qn {
namespace {

using Real48Bytes = std::array<uint8_t, 6>;
using testing_support::RunErrorOf;

struct KnownReal {
  double value;
  Real48Bytes bytes;
};

// Values the game's files are known to hold, with their bytes in file order.
const KnownReal kKnown[] = {
    {0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},    {0.02, {0x7B, 0x71, 0x3D, 0x0A, 0xD7, 0x23}},
    {0.25, {0x7F, 0x00, 0x00, 0x00, 0x00, 0x00}},   {1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {-1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x80}},   {24.0, {0x85, 0x00, 0x00, 0x00, 0x00, 0x40}},
    {365.25, {0x89, 0x00, 0x00, 0x00, 0xA0, 0x36}}, {1440.0, {0x8B, 0x00, 0x00, 0x00, 0x00, 0x34}},
    {86400.0, {0x91, 0x00, 0x00, 0x00, 0xC0, 0x28}}, {2253.25, {0x8C, 0x00, 0x00, 0x00, 0xD4, 0x0C}},
};

TEST(Real48, EncodesAndDecodesTheKnownValues) {
  for (const auto& k : kKnown) {
    SCOPED_TRACE(k.value);
    EXPECT_EQ(Real48::FromDouble(k.value).bytes(), k.bytes);
    const Real48 decoded = Real48::FromBytes(k.bytes);
    if (k.value == 0.02) {
      EXPECT_NEAR(decoded.ToDouble(), 0.02, 1e-13);  // 0.02 has no exact binary form
    } else {
      EXPECT_EQ(decoded.ToDouble(), k.value);
    }
    uint8_t stored[6];
    decoded.Store(stored);
    EXPECT_EQ(std::memcmp(stored, k.bytes.data(), 6), 0);
  }
}

TEST(Real48, ExactArithmeticReachesTheKnownValues) {
  const auto L = Real48::FromLong;
  EXPECT_EQ((L(2) / L(100)).bytes(), kKnown[1].bytes);  // the nearest real to 0.02
  EXPECT_EQ((L(1461) / L(4)).bytes(), kKnown[6].bytes);
  EXPECT_EQ((L(2253) + L(1) / L(4)).bytes(), kKnown[9].bytes);
  EXPECT_EQ((L(86400) / L(1440) * L(24) - L(1440)).ToLong(), 0);
  EXPECT_EQ(L(-1).bytes(), kKnown[4].bytes);
  EXPECT_EQ(L(0).bytes(), Real48Bytes{});
  EXPECT_EQ((L(5) - L(5)).bytes(), Real48Bytes{});
}

TEST(Real48, ExponentZeroIsZeroWhateverTheOtherBytes) {
  const Real48 dirtyZero = Real48::FromBytes({0x00, 0x12, 0x34, 0x56, 0x78, 0x9A});
  EXPECT_TRUE(dirtyZero.IsZero());
  EXPECT_EQ(dirtyZero.ToDouble(), 0.0);
  EXPECT_EQ(dirtyZero.ToLong(), 0);
  EXPECT_EQ((dirtyZero + Real48::FromLong(7)).bytes(), Real48::FromLong(7).bytes());
  EXPECT_EQ((dirtyZero * Real48::FromLong(7)).bytes(), Real48Bytes{});
  EXPECT_EQ(RunErrorOf([&] { (void)(Real48::FromLong(1) / dirtyZero); }), 200);
}

// Results exactly halfway between two reals go away from zero, where a double's
// round-half-to-even would go the other way.
TEST(Real48, HalfwayResultsRoundAwayFromZero) {
  const double twoTo40 = std::ldexp(1.0, 40);
  const Real48 evenBelow = Real48::FromDouble(twoTo40 - 2);  // 40 significant bits
  const Real48 half = Real48::FromDouble(0.5);
  EXPECT_EQ((evenBelow + half).ToDouble(), twoTo40 - 1);
  EXPECT_EQ((Real48::FromLong(0) - evenBelow - half).ToDouble(), -(twoTo40 - 1));

  // (2^20 + 1)^2 = 2^40 + 2^21 + 1 has 41 bits; the dropped last bit is a tie.
  const Real48 f = Real48::FromLong(1048577);
  EXPECT_EQ((f * f).ToDouble(), twoTo40 + std::ldexp(1.0, 21) + 2);
  EXPECT_EQ((f * Real48::FromLong(-1048577)).ToDouble(), -(twoTo40 + std::ldexp(1.0, 21) + 2));

  // Subtracting across a power of two: 1 - 2^-41 lies halfway between 1 - 2^-40 and 1.
  const Real48 one = Real48::FromLong(1);
  EXPECT_EQ((one - Real48::FromDouble(std::ldexp(1.0, -41))).bytes(), one.bytes());
  EXPECT_EQ((one - Real48::FromDouble(std::ldexp(1.0, -40))).ToDouble(), 1.0 - std::ldexp(1.0, -40));
  // Far smaller terms leave the larger one as it is.
  EXPECT_EQ((one + Real48::FromDouble(std::ldexp(1.0, -60))).bytes(), one.bytes());
}

TEST(Real48, RangeEnds) {
  const Real48 smallest = Real48::FromDouble(std::ldexp(1.0, -128));
  EXPECT_EQ(smallest.bytes(), (Real48Bytes{0x01, 0, 0, 0, 0, 0}));
  EXPECT_TRUE((smallest / Real48::FromLong(2)).IsZero());  // underflow is zero, not an error
  EXPECT_TRUE((smallest * smallest).IsZero());
  EXPECT_TRUE(Real48::FromDouble(1e-300).IsZero());

  const Real48 largest = Real48::FromDouble(std::ldexp(1.0, 127) - std::ldexp(1.0, 87));
  EXPECT_EQ(largest.bytes(), (Real48Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_EQ(RunErrorOf([&] { (void)(largest + largest); }), 205);
  EXPECT_EQ(RunErrorOf([&] { (void)(largest * Real48::FromLong(-2)); }), 205);
  EXPECT_EQ(RunErrorOf([&] { (void)(largest / smallest); }), 205);
  EXPECT_EQ(RunErrorOf([] { (void)Real48::FromDouble(1e39); }), 205);
  EXPECT_EQ(RunErrorOf([] { (void)Real48::FromDouble(NAN); }), 207);
  EXPECT_EQ(RunErrorOf([] { (void)Real48::FromDouble(INFINITY); }), 207);
  EXPECT_EQ(RunErrorOf([] { (void)(Real48::FromLong(3) / Real48::FromLong(0)); }), 200);
}

TEST(Real48, ToLongRoundsHalvesAwayFromZero) {
  const struct {
    double value;
    int32_t expected;
  } cases[] = {
      {0.4999, 0},     {0.5, 1},         {-0.5, -1},        {1.49, 1},
      {2.5, 3},        {-2.5, -3},       {730.5, 731},      {2191.5, 2192},
      {1e-30, 0},      {2147483647.0, 2147483647},          {-2147483648.0, INT32_MIN},
      {-2147483648.4, INT32_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Real48::FromDouble(c.value).ToLong(), c.expected);
  }
  for (double outside : {2147483647.5, -2147483648.5, 1e12, -1e20}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(RunErrorOf([&] { (void)Real48::FromDouble(outside).ToLong(); }), 207);
  }
  for (int32_t v : {0, 1, -1, 123456789, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(Real48::FromLong(v).ToLong(), v);
    EXPECT_EQ(Real48::FromLong(v).ToDouble(), static_cast<double>(v));
  }
}

// Every result of many operations on pseudo-random operands, folded into one number. The
// expected number is what the arithmetic gave when it computed in the compiler's 128-bit
// integers: the portable form must give every result, byte for byte, and every run-time
// error as that did, on any host (32-bit ARM has no such integer, s390x stores its words
// the other way round).
class ResultDigest {
 public:
  void Add(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      hash_ = (hash_ ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001B3u;
    }
  }
  void Add(const Real48& r) {
    uint64_t v = 0;
    for (uint8_t b : r.bytes()) v = (v << 8) | b;
    Add(v);
  }
  // The result of `op`, or the run-time error it raised.
  template <typename Op>
  void AddResult(Op op) {
    try {
      Add(op());
    } catch (const RunError& e) {
      Add(uint64_t{0xE0000000} | static_cast<uint32_t>(e.code()));
    }
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325u;
};

uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// Mostly exponents near one, so that sums and products stay in range and cancel, round and
// carry; one in eight anywhere in the range, so that they overflow and underflow too.
Real48 RandomReal(uint64_t& state) {
  const uint64_t r = SplitMix(state);
  const auto exponent = (r & 7) == 0 ? static_cast<uint8_t>(r >> 8) : static_cast<uint8_t>(89 + (r >> 8) % 81);
  return Real48::FromBytes({exponent, static_cast<uint8_t>(r >> 16), static_cast<uint8_t>(r >> 24),
                            static_cast<uint8_t>(r >> 32), static_cast<uint8_t>(r >> 40),
                            static_cast<uint8_t>(r >> 48)});
}

TEST(Real48, ManyResultsAsThe128BitIntegerArithmeticGaveThem) {
  ResultDigest digest;
  uint64_t state = 36;
  for (int i = 0; i < 40000; ++i) {
    const Real48 a = RandomReal(state);
    Real48 b = RandomReal(state);
    if (i % 4 == 0) {  // close to a: sums cancel down to a few bits
      auto bytes = a.bytes();
      bytes[1] = b.bytes()[1];
      bytes[5] = static_cast<uint8_t>((bytes[5] & 0x7F) | (b.bytes()[5] & 0x80));
      b = Real48::FromBytes(bytes);
    }
    digest.AddResult([&] { return a + b; });
    digest.AddResult([&] { return a - b; });
    digest.AddResult([&] { return a * b; });
    digest.AddResult([&] { return a / b; });
    digest.AddResult([&] { return static_cast<uint64_t>(static_cast<uint32_t>(a.ToLong())); });
    digest.Add(std::bit_cast<uint64_t>(a.ToDouble()));
    const uint64_t r = SplitMix(state);
    digest.AddResult([&] { return Real48::FromLong(static_cast<int32_t>(static_cast<uint32_t>(r))); });
    const double d = std::ldexp(static_cast<double>(r >> 11), static_cast<int>(r % 300) - 200) * (r & 1 ? -1 : 1);
    digest.AddResult([&] { return Real48::FromDouble(d); });
  }
  EXPECT_EQ(digest.value(), 0x8428C4439F2C191Fu) << std::hex << digest.value();
}

}  // namespace
}  // namespace qn

#include "data/real48.h"

#include <bit>
#include <cmath>

#include "platform/runtime.h"

namespace qn {

namespace {

// Exact intermediate results need up to 88 bits (a quotient with guard bits, an aligned
// sum): an unsigned 128-bit integer in two 64-bit halves. Not every compiler has a
// 128-bit integer type (32-bit ARM's GCC has none), and the results must be the same
// on every host.
struct Wide {
  uint64_t high = 0;
  uint64_t low = 0;

  constexpr Wide() = default;
  constexpr Wide(uint64_t high_, uint64_t low_) : high(high_), low(low_) {}
  constexpr Wide(uint64_t value) : low(value) {}  // not explicit: widens as an integer would
  friend constexpr bool operator==(const Wide&, const Wide&) = default;
};

// 0 <= n < 128 for both shifts.
constexpr Wide operator<<(Wide v, int n) {
  if (n == 0) return v;
  if (n >= 64) return {v.low << (n - 64), 0};
  return {(v.high << n) | (v.low >> (64 - n)), v.low << n};
}

constexpr Wide operator>>(Wide v, int n) {
  if (n == 0) return v;
  if (n >= 64) return {0, v.high >> (n - 64)};
  return {v.high >> n, (v.low >> n) | (v.high << (64 - n))};
}

constexpr Wide operator+(Wide a, Wide b) {
  const uint64_t low = a.low + b.low;
  return {a.high + b.high + (low < a.low ? 1 : 0), low};
}

constexpr Wide operator-(Wide a, Wide b) {
  return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

// The full product, from four products of 32-bit halves.
constexpr Wide Multiply(uint64_t a, uint64_t b) {
  constexpr uint64_t kHalf = 0xFFFFFFFFu;
  const uint64_t low = (a & kHalf) * (b & kHalf), cross1 = (a & kHalf) * (b >> 32),
                 cross2 = (a >> 32) * (b & kHalf), high = (a >> 32) * (b >> 32);
  const uint64_t middle = (low >> 32) + (cross1 & kHalf) + (cross2 & kHalf);  // below 3 * 2^32
  return {high + (cross1 >> 32) + (cross2 >> 32) + (middle >> 32), (middle << 32) | (low & kHalf)};
}

// The quotient, rounded down, by long division one bit at a time; the divisor is below
// 2^63, so the running remainder, below twice the divisor, fits 64 bits.
constexpr Wide Divide(Wide dividend, uint64_t divisor) {
  Wide quotient;
  uint64_t remainder = 0;
  for (int i = 127; i >= 0; --i) {
    remainder = (remainder << 1) | ((dividend >> i).low & 1);
    if (remainder >= divisor) {
      remainder -= divisor;
      quotient = quotient + (Wide{1} << i);
    }
  }
  return quotient;
}

constexpr int kMantissaBits = 40;  // the implicit 1 and the 39 fraction bits
constexpr int kBias = 129;
constexpr uint64_t kHiddenBit = uint64_t{1} << (kMantissaBits - 1);

// value = (-1)^neg * mant * 2^exp, with mant a normalised 40-bit integer (or 0).
struct Unpacked {
  bool neg = false;
  int exp = 0;
  uint64_t mant = 0;
};

Unpacked Unpack(const Real48& r) {
  const auto& b = r.bytes();
  Unpacked u;
  if (b[0] == 0) return u;
  uint64_t fraction = 0;
  for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | b[i];
  fraction |= uint64_t{b[5] & 0x7Fu} << 32;
  u.neg = (b[5] & 0x80) != 0;
  u.mant = kHiddenBit | fraction;
  u.exp = b[0] - kBias - (kMantissaBits - 1);
  return u;
}

int BitLength(Wide v) { return v.high != 0 ? 64 + std::bit_width(v.high) : std::bit_width(v.low); }

// Rounds mant * 2^exp to 40 significant bits and encodes it. Rounding half away from
// zero looks at the first dropped bit only: the dropped part is at least half a unit
// exactly when that bit is set, whatever follows it. So callers may pass a mantissa
// already cut below its lowest bits, as long as at least one bit is dropped here.
Real48 Pack(bool neg, int exp, Wide mant) {
  if (mant == 0) return Real48{};
  const int length = BitLength(mant);
  if (length > kMantissaBits) {
    const int shift = length - kMantissaBits;
    const bool roundUp = ((mant >> (shift - 1)).low & 1) != 0;
    mant = mant >> shift;
    exp += shift;
    if (roundUp) {
      mant = mant + 1;
      if ((mant >> kMantissaBits) != 0) {  // carried into a 41st bit: 1.111..1 rounded to 10.000..0
        mant = mant >> 1;
        ++exp;
      }
    }
  } else {
    mant = mant << (kMantissaBits - length);
    exp -= kMantissaBits - length;
  }
  const int e = exp + (kMantissaBits - 1) + kBias;
  if (e > 255) RaiseRunError(205);
  if (e < 1) return Real48{};  // underflow: zero, as the format has no denormals
  const uint64_t fraction = mant.low & (kHiddenBit - 1);
  return Real48::FromBytes({static_cast<uint8_t>(e), static_cast<uint8_t>(fraction),
                            static_cast<uint8_t>(fraction >> 8), static_cast<uint8_t>(fraction >> 16),
                            static_cast<uint8_t>(fraction >> 24),
                            static_cast<uint8_t>((fraction >> 32) | (neg ? 0x80u : 0u))});
}

Real48 AddUnpacked(Unpacked a, Unpacked b) {
  if (a.mant == 0) return Pack(b.neg, b.exp, b.mant);
  if (b.mant == 0) return Pack(a.neg, a.exp, a.mant);
  if (a.exp < b.exp || (a.exp == b.exp && a.mant < b.mant)) std::swap(a, b);  // |a| >= |b|
  const int shift = a.exp - b.exp;
  // Then b is below an eighth of a's last place and cannot move the rounded result,
  // even where a is a power of two and the places just below it are half as wide.
  if (shift > kMantissaBits + 2) return Pack(a.neg, a.exp, a.mant);
  const Wide big = Wide{a.mant} << shift;
  const Wide small = b.mant;
  const Wide exact = a.neg == b.neg ? big + small : big - small;
  return Pack(a.neg, b.exp, exact);
}

}  // namespace

Real48 Real48::Load(const uint8_t* p) {
  Real48 r;
  for (std::size_t i = 0; i < kSize; ++i) r.bytes_[i] = p[i];
  return r;
}

void Real48::Store(uint8_t* p) const {
  for (std::size_t i = 0; i < kSize; ++i) p[i] = bytes_[i];
}

Real48 Real48::FromLong(int32_t value) {
  const bool neg = value < 0;
  const uint64_t magnitude = neg ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(value))
                                 : static_cast<uint64_t>(value);
  return Pack(neg, 0, magnitude);
}

Real48 Real48::FromDouble(double value) {
  if (!std::isfinite(value)) RaiseRunError(207);
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const bool neg = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mant = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0) return Real48{};  // zero or a double denormal: far below our range
  mant |= uint64_t{1} << 52;
  return Pack(neg, biased - 1075, mant);
}

int32_t Real48::ToLong() const {
  const Unpacked u = Unpack(*this);
  if (u.mant == 0) return 0;
  uint64_t magnitude = 0;
  if (u.exp >= 0) {
    if (u.exp > 63 - kMantissaBits) RaiseRunError(207);
    magnitude = u.mant << u.exp;
  } else if (-u.exp <= kMantissaBits) {
    const int shift = -u.exp;
    magnitude = (u.mant >> shift) + ((u.mant >> (shift - 1)) & 1);
  }  // else below one half: rounds to 0
  const uint64_t limit = u.neg ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (magnitude > limit) RaiseRunError(207);
  return u.neg ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
}

double Real48::ToDouble() const {
  const Unpacked u = Unpack(*this);
  const double magnitude = std::ldexp(static_cast<double>(u.mant), u.exp);
  return u.neg ? -magnitude : magnitude;
}

Real48 operator+(const Real48& a, const Real48& b) { return AddUnpacked(Unpack(a), Unpack(b)); }

Real48 operator-(const Real48& a, const Real48& b) {
  Unpacked nb = Unpack(b);
  nb.neg = !nb.neg;
  return AddUnpacked(Unpack(a), nb);
}

Real48 operator*(const Real48& a, const Real48& b) {
  const Unpacked ua = Unpack(a), ub = Unpack(b);
  if (ua.mant == 0 || ub.mant == 0) return Real48{};
  return Pack(ua.neg != ub.neg, ua.exp + ub.exp, Multiply(ua.mant, ub.mant));
}

Real48 operator/(const Real48& a, const Real48& b) {
  const Unpacked ua = Unpack(a), ub = Unpack(b);
  if (ub.mant == 0) RaiseRunError(200);
  if (ua.mant == 0) return Real48{};
  // 48 extra bits give a quotient of at least 48 bits, so Pack drops several of them;
  // the remainder lies below those and cannot change a rounding that looks only at the
  // first dropped bit.
  constexpr int kExtra = 48;
  const Wide quotient = Divide(Wide{ua.mant} << kExtra, ub.mant);
  return Pack(ua.neg != ub.neg, ua.exp - ub.exp - kExtra, quotient);
}

}  // namespace qn

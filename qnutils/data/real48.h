// The six-byte real of every stored time stamp: exponent byte (bias 129, 0 = zero),
// then a 39-bit fraction with an implicit leading 1, the sign in the top bit of byte 5.
//
// Arithmetic is done in exact integers and rounded once per operation to the nearest
// six-byte real, halves away from zero: the game reads the last bit of every stamp we
// write, so going through a double (53 bits, round half to even) would not do.
#pragma once

#include <array>
#include <cstdint>

namespace qn {

class Real48 {
 public:
  static constexpr std::size_t kSize = 6;

  constexpr Real48() = default;  // zero

  static constexpr Real48 FromBytes(std::array<uint8_t, kSize> bytes) {
    Real48 r;
    r.bytes_ = bytes;
    return r;
  }
  static Real48 Load(const uint8_t* p);
  void Store(uint8_t* p) const;
  const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

  // Exact.
  static Real48 FromLong(int32_t value);
  // Nearest six-byte real, halves away from zero. Too large: run-time error 205;
  // not a number or infinite: 207. Too small becomes zero.
  static Real48 FromDouble(double value);

  // Nearest integer, halves away from zero; outside the 32-bit range: run-time error 207.
  int32_t ToLong() const;
  // Exact: 40 significant bits fit in a double.
  double ToDouble() const;

  // The exponent byte alone decides: 0 is zero whatever the other bytes hold.
  bool IsZero() const { return bytes_[0] == 0; }

  // Rounded to nearest, halves away from zero; underflow gives zero; overflow is
  // run-time error 205, a zero divisor 200.
  friend Real48 operator+(const Real48& a, const Real48& b);
  friend Real48 operator-(const Real48& a, const Real48& b);
  friend Real48 operator*(const Real48& a, const Real48& b);
  friend Real48 operator/(const Real48& a, const Real48& b);

  // Byte equality: what a file would hold.
  friend bool operator==(const Real48&, const Real48&) = default;

 private:
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace qn

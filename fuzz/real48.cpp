// The six-byte real against exact arithmetic. Every six-byte real is exact in a binary128
// (__float128: 113 significant bits, a far wider exponent), built here from the bytes by
// the format's own rules. Products are exact there; sums and quotients are rounded once at
// 113 bits, which can never fake or hide a halfway case at 40 bits (a sum of operands
// further apart than 73 bits leaves only zeros or ones below the 40 bits; a quotient of
// two 40-bit numbers lies at least 2^-81 of itself from any 41-bit number it does not
// equal). So rounding the binary128 result to 40 bits, halves away from zero, is the
// correctly rounded six-byte result the code must give, byte for byte, or its run-time
// error: 205 too large, 200 a zero divisor, 207 a long integer out of range.
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "data/real48.h"
#include "fuzz_support.h"
#include "platform/runtime.h"

namespace {

using qn::Real48;
using Quad = __float128;
__extension__ using U128 = unsigned __int128;

constexpr int kQuadBias = 16383;
constexpr int kQuadFraction = 112;

Quad QuadOf(bool negative, int unbiasedExponent, U128 fraction112) {
  const U128 bits = (U128{negative} << 127) | (U128(unbiasedExponent + kQuadBias) << kQuadFraction) | fraction112;
  return std::bit_cast<Quad>(bits);
}

// The value the six bytes stand for: 0 when the exponent byte is 0, otherwise
// (-1)^s x 2^(e-129) x (1 + f/2^39).
Quad ValueOf(const std::array<uint8_t, 6>& b) {
  if (b[0] == 0) return 0;
  uint64_t f = 0;
  for (int i = 5; i >= 1; --i) f = (f << 8) | b[i];
  f &= (uint64_t{1} << 39) - 1;
  return QuadOf((b[5] & 0x80) != 0, b[0] - 129, U128{f} << (kQuadFraction - 39));
}

// The outcome of an operation: the six bytes, or the run-time error number.
struct Outcome {
  std::optional<std::array<uint8_t, 6>> bytes;
  int error = 0;
  bool operator==(const Outcome&) const = default;
};

std::string Show(const Outcome& o) {
  if (!o.bytes) return "run-time error " + std::to_string(o.error);
  std::string s;
  for (uint8_t b : *o.bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", b);
    s += hex;
  }
  return s;
}

// The nearest six-byte real, halves away from zero; 205 above the largest, zero below the
// smallest.
Outcome Rounded(Quad v) {
  if (v == 0) return {std::array<uint8_t, 6>{}, 0};
  const U128 bits = std::bit_cast<U128>(v);
  const bool negative = (bits >> 127) != 0;
  int exponent = static_cast<int>((bits >> kQuadFraction) & 0x7FFF) - kQuadBias;
  const U128 significand = (U128{1} << kQuadFraction) | (bits & ((U128{1} << kQuadFraction) - 1));
  constexpr int kDrop = kQuadFraction + 1 - 40;
  uint64_t mantissa = static_cast<uint64_t>(significand >> kDrop) + static_cast<uint64_t>((significand >> (kDrop - 1)) & 1);
  if (mantissa >> 40) {
    mantissa >>= 1;
    ++exponent;
  }
  const int e = exponent + 129;
  if (e > 255) return {std::nullopt, 205};
  if (e < 1) return {std::array<uint8_t, 6>{}, 0};
  const uint64_t f = mantissa & ((uint64_t{1} << 39) - 1);
  return {std::array<uint8_t, 6>{static_cast<uint8_t>(e), static_cast<uint8_t>(f), static_cast<uint8_t>(f >> 8),
                                 static_cast<uint8_t>(f >> 16), static_cast<uint8_t>(f >> 24),
                                 static_cast<uint8_t>((f >> 32) | (negative ? 0x80 : 0))},
          0};
}

template <typename F>
Outcome Run(F f) {
  try {
    return {f().bytes(), 0};
  } catch (const qn::RunError& e) {
    return {std::nullopt, e.code()};
  }
}

void Expect(const char* what, const Outcome& got, const Outcome& want) {
  if (!(got == want)) qn::fuzz::Fail(what, "got " + Show(got) + ", exact arithmetic gives " + Show(want));
}

// A long integer: the nearest one, halves away from zero; 207 outside the 32-bit range.
std::optional<int32_t> NearestLong(Quad v) {
  const Quad magnitude = v < 0 ? -v : v;
  if (magnitude >= Quad(4294967296.0)) return std::nullopt;
  const auto whole = static_cast<int64_t>(magnitude);  // truncates
  const int64_t n = whole + ((magnitude - Quad(whole)) >= Quad(0.5) ? 1 : 0);
  const int64_t value = v < 0 ? -n : n;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Two six-byte reals, then a double and a long integer: 24 bytes; shorter inputs are
  // padded with zeros.
  uint8_t in[24] = {};
  std::memcpy(in, data, size < sizeof in ? size : sizeof in);
  std::array<uint8_t, 6> ab{}, bb{};
  std::memcpy(ab.data(), in, 6);
  std::memcpy(bb.data(), in + 6, 6);
  const Real48 a = Real48::FromBytes(ab), b = Real48::FromBytes(bb);
  const Quad va = ValueOf(ab), vb = ValueOf(bb);

  // Decoding: a double holds every six-byte real exactly, and the way back gives the same
  // bytes (zero as six zero bytes, whatever the five bytes behind a zero exponent held).
  if (Quad(a.ToDouble()) != va) qn::fuzz::Fail("ToDouble is not the value of the bytes");
  Expect("FromDouble(ToDouble) changes the bytes", Run([&] { return Real48::FromDouble(a.ToDouble()); }), Rounded(va));
  uint8_t stored[6];
  Real48::Load(ab.data()).Store(stored);
  if (std::memcmp(stored, ab.data(), 6) != 0) qn::fuzz::Fail("Load and Store change the bytes");

  Expect("a + b", Run([&] { return a + b; }), Rounded(va + vb));
  Expect("a - b", Run([&] { return a - b; }), Rounded(va - vb));
  Expect("a * b", Run([&] { return a * b; }), Rounded(va * vb));
  Expect("a / b", Run([&] { return a / b; }), vb == 0 ? Outcome{std::nullopt, 200} : Rounded(va / vb));

  const std::optional<int32_t> want = NearestLong(va);
  try {
    const int32_t got = a.ToLong();
    if (!want || got != *want) qn::fuzz::Fail("ToLong", std::to_string(got));
  } catch (const qn::RunError& e) {
    if (want || e.code() != 207) qn::fuzz::Fail("ToLong fails", std::to_string(e.code()));
  }

  double d;
  std::memcpy(&d, in + 12, sizeof d);
  const Outcome fromDouble = __builtin_isfinite(d) ? Rounded(Quad(d)) : Outcome{std::nullopt, 207};
  Expect("FromDouble", Run([&] { return Real48::FromDouble(d); }), fromDouble);

  int32_t n;
  std::memcpy(&n, in + 20, sizeof n);
  const Real48 r = Real48::FromLong(n);
  Expect("FromLong is not exact", {r.bytes(), 0}, Rounded(Quad(n)));
  if (r.ToLong() != n) qn::fuzz::Fail("ToLong(FromLong(n)) is not n", std::to_string(n));
  return 0;
}

// Number input against a model built from the rules alone: leading spaces, an optional
// sign, decimal digits up to 2147483647 or '$' and at most 8 significant hex digits read
// as a signed 32-bit pattern, nothing after them; the sign applies last, in 32 bits.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "ui/number_input.h"

namespace {

bool AllOf(std::string_view text, bool (*digit)(char)) {
  if (text.empty()) return false;
  for (char c : text)
    if (!digit(c)) return false;
  return true;
}
bool Decimal(char c) { return c >= '0' && c <= '9'; }
bool Hex(char c) { return Decimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::optional<int32_t> Model(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  uint32_t pattern = 0;
  if (!text.empty() && text[0] == '$') {
    text.remove_prefix(1);
    if (!AllOf(text, Hex)) return std::nullopt;
    const std::string_view significant = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    if (significant.size() > 8) return std::nullopt;
    if (!significant.empty()) std::from_chars(significant.data(), significant.data() + significant.size(), pattern, 16);
  } else {
    if (!AllOf(text, Decimal)) return std::nullopt;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 2147483647u) return std::nullopt;
    pattern = static_cast<uint32_t>(value);
  }
  if (negative) pattern = ~pattern + 1u;
  return static_cast<int32_t>(pattern);
}

std::string Show(const std::optional<int32_t>& n) { return n ? std::to_string(*n) : "invalid"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text = qn::fuzz::AsText(data, size);
  const auto got = qn::NumberInput(text);
  const auto want = Model(text);
  if (got != want) qn::fuzz::Fail("number input differs from the model", "[" + std::string(text) + "]: " + Show(got) + ", model " + Show(want));
  return 0;
}

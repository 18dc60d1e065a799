// Deciding whether a typed line is a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qn {

// Valid text: leading spaces, an optional sign, then decimal digits or '$' and hex
// digits, and nothing after them. Decimal values above 2147483647 are invalid (the sign
// comes last, so -2147483648 is too); hex is a 32-bit pattern of at most 8 significant
// digits read as signed ($FFFFFFFF is -1). Invalid text gives nullopt: callers keep the
// old value without a word.
std::optional<int32_t> NumberInput(std::string_view text);

}  // namespace qn

/*
 * Reads and writes counted strings: a length byte followed by the characters, kept within the
 * field's capacity.
 */
#include "data/encodings.h"

#include <algorithm>

namespace qn {

std::string LoadCounted(const uint8_t* field, std::size_t capacity) {
  // A damaged length byte of 200 in a field of capacity 30 reads 30 characters.
  const std::size_t length = std::min<std::size_t>(field[0], capacity);
  return std::string(reinterpret_cast<const char*>(field + 1), length);
}

void StoreCounted(uint8_t* field, std::size_t capacity, std::string_view text) {
  const std::size_t length = std::min(text.size(), capacity);
  field[0] = static_cast<uint8_t>(length);
  std::copy_n(reinterpret_cast<const uint8_t*>(text.data()), length, field + 1);
}

}  // namespace qn

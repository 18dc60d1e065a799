// The field encodings every game data file shares: little-endian integers, counted
// strings, six-byte reals, and records as fixed-size byte buffers with typed fields at
// fixed offsets. The game program reads these bytes, so nothing here relies on the
// host's byte order or on how the compiler lays out a struct.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "data/real48.h"
#include "platform/runtime.h"

namespace qn {

// An index outside its table (a slot or territory letter out of range, say) ends the
// program as a range check would.
inline constexpr int kRangeCheckError = 201;

// Little-endian integers of any width, byte by byte.
template <typename T>
T LoadLE(const uint8_t* p) {
  static_assert(std::is_integral_v<T>);
  using U = std::make_unsigned_t<T>;
  U v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<U>(v | static_cast<U>(U{p[i]} << (8 * i)));
  return static_cast<T>(v);
}

template <typename T>
void StoreLE(uint8_t* p, T value) {
  static_assert(std::is_integral_v<T>);
  using U = std::make_unsigned_t<T>;
  const U v = static_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A counted string of capacity N occupies N + 1 bytes: a length byte, then N characters
// of which only the first `length` are the text.
//
// Reading never goes beyond the field: a length byte above the capacity (a damaged
// file) reads as the capacity.
std::string LoadCounted(const uint8_t* field, std::size_t capacity);
// Writes the length byte and the characters of the text, cut to the capacity. The bytes
// behind the text keep what they held: the game leaves them alone and so do we.
void StoreCounted(uint8_t* field, std::size_t capacity, std::string_view text);

// Typed field descriptors: where a field lies in its record and how it is encoded.
// T is one of uint8_t, char, bool, int16_t, uint16_t, int32_t, Real48.
template <typename T>
struct Field {
  std::size_t offset;
};

// A run of `count` fields of type T stored one after another with no gaps.
template <typename T>
struct ArrayField {
  std::size_t offset;
  std::size_t count;
  constexpr Field<T> operator[](std::size_t i) const;
};

template <typename T>
constexpr std::size_t EncodedSize() {
  if constexpr (std::is_same_v<T, Real48>) {
    return Real48::kSize;
  } else {
    return sizeof(T);
  }
}

template <typename T>
constexpr Field<T> ArrayField<T>::operator[](std::size_t i) const {
  if (i >= count) RaiseRunError(kRangeCheckError);
  return Field<T>{offset + i * EncodedSize<T>()};
}

// A counted string of the given capacity.
struct TextField {
  std::size_t offset;
  std::size_t capacity;
};

// `count` counted strings of one capacity, one after another.
struct TextArrayField {
  std::size_t offset;
  std::size_t capacity;
  std::size_t count;
  constexpr TextField operator[](std::size_t i) const {
    if (i >= count) RaiseRunError(kRangeCheckError);
    return TextField{offset + i * (capacity + 1), capacity};
  }
};

// A stretch of raw bytes (reserved blocks, spare areas, text areas without a length byte).
struct BytesField {
  std::size_t offset;
  std::size_t size;
};

// A record of exactly N bytes. The bytes start as zeros: where a record is built from
// scratch, the bytes that nothing sets are written as zeros.
template <std::size_t N>
class FixedRecord {
 public:
  static constexpr std::size_t kSize = N;

  std::array<uint8_t, N> bytes{};

  template <typename T>
  T Get(Field<T> f) const {
    const uint8_t* p = At(f.offset, EncodedSize<T>());
    if constexpr (std::is_same_v<T, Real48>) {
      return Real48::Load(p);
    } else if constexpr (std::is_same_v<T, bool>) {
      return *p != 0;
    } else if constexpr (std::is_same_v<T, char>) {
      return static_cast<char>(*p);
    } else {
      return LoadLE<T>(p);
    }
  }

  template <typename T>
  void Set(Field<T> f, std::type_identity_t<T> value) {
    uint8_t* p = At(f.offset, EncodedSize<T>());
    if constexpr (std::is_same_v<T, Real48>) {
      value.Store(p);
    } else if constexpr (std::is_same_v<T, bool>) {
      *p = value ? 1 : 0;
    } else if constexpr (std::is_same_v<T, char>) {
      *p = static_cast<uint8_t>(value);
    } else {
      StoreLE<T>(p, value);
    }
  }

  std::string Get(TextField f) const { return LoadCounted(At(f.offset, f.capacity + 1), f.capacity); }
  void Set(TextField f, std::string_view text) { StoreCounted(At(f.offset, f.capacity + 1), f.capacity, text); }
  // The length byte alone, for code that empties a string and leaves its characters.
  uint8_t Length(TextField f) const { return *At(f.offset, f.capacity + 1); }

  std::span<uint8_t> Get(BytesField f) { return {At(f.offset, f.size), f.size}; }
  std::span<const uint8_t> Get(BytesField f) const { return {At(f.offset, f.size), f.size}; }
  void Fill(BytesField f, uint8_t value) {
    for (uint8_t& b : Get(f)) b = value;
  }

  uint8_t* data() { return bytes.data(); }
  const uint8_t* data() const { return bytes.data(); }
  std::span<uint8_t> span() { return bytes; }
  std::span<const uint8_t> span() const { return bytes; }

  bool operator==(const FixedRecord&) const = default;

 private:
  // Every field lies inside the record; a layout constant that does not is a bug.
  const uint8_t* At(std::size_t offset, std::size_t width) const {
    if (offset > N || width > N - offset) RaiseRunError(kRangeCheckError);
    return bytes.data() + offset;
  }
  uint8_t* At(std::size_t offset, std::size_t width) {
    return const_cast<uint8_t*>(static_cast<const FixedRecord*>(this)->At(offset, width));
  }
};

}  // namespace qn

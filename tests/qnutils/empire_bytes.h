// Expected bytes of the empire editor's files, worked out from the record layouts alone:
// shared by the GoogleTest flows and the end-to-end run, which links none of the
// program's code, so this header needs nothing but the standard library.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qn::empire_bytes {

using Bytes = std::vector<uint8_t>;

constexpr std::size_t kEmpireSize = 1134;
constexpr std::size_t kMessageSize = 1731;
constexpr std::size_t kReportSize = 1220;

// 1 March 1996, 06:00:00 is game day 2253.25; a record reset then is stamped a day earlier.
inline const Bytes kToday{0x8C, 0x00, 0x00, 0x00, 0xD4, 0x0C};
inline const Bytes kYesterday{0x8C, 0x00, 0x00, 0x00, 0xC4, 0x0C};

inline std::size_t Slot(char letter) { return static_cast<std::size_t>(letter - 'A') * kEmpireSize; }

inline Bytes Long(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}
inline Bytes Short(int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
}
// A counted string's length byte and characters; the bytes behind are not part of it.
inline Bytes Counted(const std::string& text) {
  Bytes b(1 + text.size());
  b[0] = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), b.begin() + 1);
  return b;
}
inline void Put(Bytes& file, std::size_t offset, const Bytes& value) {
  std::copy(value.begin(), value.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}
inline Bytes At(const Bytes& file, std::size_t offset, std::size_t width) {
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
               file.begin() + static_cast<std::ptrdiff_t>(offset + width));
}

// What an edit notice says: the item and the empire name each between 0x0B and 0x07.
inline std::string Notice(const std::string& item, const std::string& empireName) {
  return std::string("Someone has edited the ") + '\x0B' + item + '\x07' + " of " + '\x0B' + empireName + '\x07';
}

// The message record of a notice: kind 0x40, origin -1, the slot ids, the text in line 1
// over 80 spaces, "/S" in line 2, 80 spaces in the other lines, stamped today.
inline Bytes NoticeRecord(const std::string& text, const std::array<int32_t, 25>& slotIds) {
  Bytes r(kMessageSize, 0);
  r[0] = 0x40;
  Put(r, 1, Long(-1));
  for (std::size_t i = 0; i < 25; ++i) Put(r, 5 + 4 * i, Long(slotIds[i]));
  for (std::size_t n = 0; n < 20; ++n) {
    r[105 + 81 * n] = 80;
    std::fill_n(r.begin() + static_cast<std::ptrdiff_t>(106 + 81 * n), 80, ' ');
  }
  Put(r, 105, Counted(text.substr(0, 80)));
  Put(r, 186, Counted("/S"));
  Put(r, 1725, kToday);
  return r;
}

// A report blanked: owner 0, ten empty lines whose characters stay, stamped today.
inline Bytes BlankedReport(Bytes r) {
  Put(r, 0, Long(0));
  for (std::size_t n = 0; n < 10; ++n) r[4 + 121 * n] = 0;
  Put(r, 1214, kToday);
  return r;
}

// An empire record made an empty slot on 1 March 1996: the names' characters stay, every
// other byte is set; turns, attacks and coverts are the settings of the names record.
inline Bytes EmptySlot(Bytes r, int16_t turnsPerDay, int16_t attacksPerDay, int16_t covertsPerDay) {
  r[0] = 0;
  r[31] = 0;
  std::fill(r.begin() + 62, r.begin() + 334, 0);
  Put(r, 62, Long(-1));
  Put(r, 66, Long(100));
  Put(r, 78, Long(1));
  Put(r, 82, Long(75));
  for (std::size_t i = 0; i < 5; ++i) Put(r, 194 + 2 * i, Short(20));
  for (std::size_t off : {215, 219, 223, 231}) Put(r, off, Long(1));
  Put(r, 255, Long(3905));
  Put(r, 263, Short(10));
  Put(r, 265, Long(200));
  Put(r, 277, Long(10000));
  Put(r, 281, Short(attacksPerDay));
  Put(r, 283, Short(covertsPerDay));
  Put(r, 289, Long(10000));
  Put(r, 297, Short(turnsPerDay));
  Put(r, 299, kYesterday);
  std::fill(r.begin() + 334, r.end(), ' ');
  return r;
}

}  // namespace qn::empire_bytes

// The bytes of the game's files as a test expects them, built from the record layouts
// with nothing but offsets, so that a test never checks the program's files against
// the program's own encoding. Used by the unit tests and the end-to-end runs alike.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qn::expected {

using Bytes = std::vector<uint8_t>;
using Real6 = std::array<uint8_t, 6>;  // a six-byte real, bytes in file order

// The clock the tests stop at: 1 March 1996, 06:00:00 is game day 2253.25.
inline constexpr Real6 kGameDay = {0x8C, 0x00, 0x00, 0x00, 0xD4, 0x0C};
// One day earlier, the day stamp of a fresh empire record: 2252.25.
inline constexpr Real6 kDayBefore = {0x8C, 0x00, 0x00, 0x00, 0xC4, 0x0C};
// 2253.25 + 0.02 (7B 71 3D 0A D7 23), rounded to 40 bits: the first event's due time.
inline constexpr Real6 kFirstEventDue = {0x8C, 0x85, 0xEB, 0x51, 0xD4, 0x0C};

inline void Put16(Bytes& b, std::size_t off, int32_t v) {
  b.at(off) = static_cast<uint8_t>(v);
  b.at(off + 1) = static_cast<uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, std::size_t off, int32_t v) {
  for (int i = 0; i < 4; ++i) b.at(off + i) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
inline void PutReal(Bytes& b, std::size_t off, const Real6& r) {
  for (std::size_t i = 0; i < r.size(); ++i) b.at(off + i) = r[i];
}
// A counted string: the length byte and the characters; whatever follows stays.
inline void PutCounted(Bytes& b, std::size_t off, std::string_view text) {
  b.at(off) = static_cast<uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) b.at(off + 1 + i) = static_cast<uint8_t>(text[i]);
}
inline void Fill(Bytes& b, std::size_t off, std::size_t n, uint8_t value) {
  for (std::size_t i = 0; i < n; ++i) b.at(off + i) = value;
}
inline int32_t Get32(const Bytes& b, std::size_t off) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b.at(off + i);
  return static_cast<int32_t>(v);
}
inline int16_t Get16(const Bytes& b, std::size_t off) {
  return static_cast<int16_t>(b.at(off) | (b.at(off + 1) << 8));
}

// Values as the bytes they are stored as, to compare and to put into files.
inline Bytes Long(int32_t v) {
  Bytes b(4);
  Put32(b, 0, v);
  return b;
}
inline Bytes Short(int16_t v) {
  Bytes b(2);
  Put16(b, 0, v);
  return b;
}
inline Bytes Counted(std::string_view text) {
  Bytes b(1 + text.size());
  PutCounted(b, 0, text);
  return b;
}
inline void Put(Bytes& file, std::size_t offset, const Bytes& value) {
  std::copy(value.begin(), value.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}
inline void Put(Bytes& file, std::size_t offset, const Real6& value) { PutReal(file, offset, value); }
inline Bytes At(const Bytes& file, std::size_t offset, std::size_t width) {
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
               file.begin() + static_cast<std::ptrdiff_t>(offset + width));
}

// QN6REG.DAT ------------------------------------------------------------------------

namespace names {
constexpr std::size_t kTurnsPerDay = 1283, kProtectionTurns = 1285, kMarketLand = 1287, kLandCreation = 1291,
                      kFoodMarket = 1293, kBank = 1549, kBankInterest = 1805, kAttacksPerDay = 1807,
                      kCovertsPerDay = 1809, kWeakForce = 1811, kOffensiveForce = 1842, kDefensiveForce = 1873,
                      kStrongForce = 1904, kTransport = 1935, kCovertAgent = 1966, kNuclear = 1997,
                      kChemical = 2028, kBiological = 2059, kTerritoryA = 2090, kTerritoryB = 2121,
                      kTerritoryC = 2152, kTerritoryD = 2183, kTerritoryE = 2214, kTerritoryF = 2245;
}  // namespace names

// The names file of a first run: zeros but for the defaults and the spaces at the end.
inline Bytes DefaultNamesFile() {
  using namespace names;
  Bytes b(4319, 0);
  Put16(b, kTurnsPerDay, 5);
  Put16(b, kProtectionTurns, 15);
  Put32(b, kMarketLand, 1000);
  Put16(b, kLandCreation, 5);
  PutCounted(b, kFoodMarket, "The Inter-Planetary Food Market");
  PutCounted(b, kBank, "The Inter-Planetary Bank");
  Put16(b, kBankInterest, 10);
  Put16(b, kAttacksPerDay, 2);
  Put16(b, kCovertsPerDay, 10);
  const std::pair<std::size_t, const char*> texts[] = {
      {kWeakForce, "Soldiers"},      {kOffensiveForce, "Warbirds"},     {kDefensiveForce, "Satellites"},
      {kStrongForce, "KV Elite Forces"}, {kTransport, "Transports"}, {kCovertAgent, "Intelligence Agents"},
      {kNuclear, "Nuclear Weapon"},  {kChemical, "Chemical Weapon"}, {kBiological, "Biological Weapon"},
      {kTerritoryA, "Markets"},      {kTerritoryB, "Mines"},         {kTerritoryC, "Tourist Sites"},
      {kTerritoryD, "Industries"},   {kTerritoryE, "Cities"},        {kTerritoryF, "Farms"}};
  for (const auto& [off, text] : texts) PutCounted(b, off, text);
  Put16(b, 2276, 1);
  Fill(b, 2278, 2041, ' ');
  return b;
}

// EMPIRES.QN, GAMESET.QN, EVENTS.QN of a new game ------------------------------------

inline constexpr std::size_t kEmpireSize = 1134;
inline constexpr std::size_t kMessageSize = 1731;
inline constexpr std::size_t kReportSize = 1220;

// Where a slot's record starts in EMPIRES.QN.
inline std::size_t Slot(char letter) { return static_cast<std::size_t>(letter - 'A') * kEmpireSize; }

// An empire record made an empty slot: the names' characters stay, every other byte is
// set; turns, attacks and coverts are the settings of the names record.
inline Bytes EmptySlot(Bytes r, int16_t turnsPerDay, int16_t attacksPerDay, int16_t covertsPerDay,
                       const Real6& dayStamp = kDayBefore) {
  r[0] = 0;
  r[31] = 0;
  std::fill(r.begin() + 62, r.begin() + 334, 0);
  Put32(r, 62, -1);
  Put32(r, 66, 100);  // weak forces
  Put32(r, 78, 1);    // transports
  Put32(r, 82, 75);
  for (std::size_t i = 0; i < 5; ++i) Put16(r, 194 + 2 * i, 20);
  for (std::size_t off : {215, 219, 223, 231}) Put32(r, off, 1);  // territories A, C, B, F
  Put32(r, 255, 3905);
  Put16(r, 263, 10);     // tax rate
  Put32(r, 265, 200);    // population
  Put32(r, 277, 10000);  // food
  Put16(r, 281, attacksPerDay);
  Put16(r, 283, covertsPerDay);
  Put32(r, 289, 10000);
  Put16(r, 297, turnsPerDay);
  PutReal(r, 299, dayStamp);
  std::fill(r.begin() + 334, r.end(), ' ');
  return r;
}

// The empire file of a new game: the computer empire in slot A and 24 empty slots, with
// the names' bytes zero where no text reaches.
inline Bytes NewEmpiresFile(int16_t turnsPerDay, int16_t attacksPerDay, int16_t covertsPerDay,
                            const Real6& dayStamp = kDayBefore) {
  Bytes file;
  for (int slot = 0; slot < 25; ++slot) {
    Bytes r = EmptySlot(Bytes(kEmpireSize, 0), turnsPerDay, attacksPerDay, covertsPerDay, dayStamp);
    if (slot == 0) {
      PutCounted(r, 0, "$COMPUTER$");
      PutCounted(r, 31, "The First Colony");
      const std::pair<std::size_t, int32_t> computer[] = {
          {62, 0},    {293, 16},  {66, 2500}, {208, 250}, {70, 100},  {74, 500},  {78, 15},  {204, 10},
          {82, 95},   {215, 15},  {223, 15},  {219, 15},  {227, 5},   {231, 5},   {235, 3},  {259, 100},
          {265, 400}, {289, 0}};
      for (const auto& [off, v] : computer) Put32(r, off, v);
    }
    file.insert(file.end(), r.begin(), r.end());
  }
  return file;
}

// The settings file of a new game; letter entries 'J' to 'Z' zero, as in a run that
// never loaded one.
inline Bytes NewGamesetFile(int32_t marketLand, const Real6& resetDay = kGameDay) {
  Bytes b(690, 0);
  Put32(b, 0, 10000000);
  Put32(b, 4, marketLand);
  Put32(b, 8, 25);
  Put32(b, 12, 100000);
  Put32(b, 16, 2);
  PutReal(b, 20, resetDay);
  Put32(b, 26, -1);
  const int32_t letters[] = {3000, 1500, 1800, 800, 3300, 1200, 900, 100, 500};
  for (int i = 0; i < 9; ++i) Put32(b, 34 + 4 * i, letters[i]);
  Fill(b, 190, 500, ' ');
  return b;
}

// EVENTS.QN after a reset: the land-creation event alone.
inline Bytes NewEventsFile(int16_t landCreation, const Real6& due = kFirstEventDue) {
  Bytes b(285, 0);
  Put16(b, 0, 1000);
  Put32(b, 58, landCreation);
  PutReal(b, 279, due);
  return b;
}

// The settings a reset takes from the names record, and the files of the new game it makes
// with them (the names file given as it is then).
struct NewGameSettings {
  int16_t turnsPerDay = 5, attacksPerDay = 2, covertsPerDay = 10;
  int32_t marketLand = 1000;
  int16_t landCreation = 5;
};
inline std::map<std::string, Bytes> NewGameFiles(const NewGameSettings& s, const Bytes& names) {
  return {{"QN6REG.DAT", names},
          {"EMPIRES.QN", NewEmpiresFile(s.turnsPerDay, s.attacksPerDay, s.covertsPerDay)},
          {"GAMESET.QN", NewGamesetFile(s.marketLand)},
          {"EVENTS.QN", NewEventsFile(s.landCreation, kFirstEventDue)}};
}
// The default names file with those settings in it.
inline Bytes NamesFileWith(const NewGameSettings& s) {
  Bytes b = DefaultNamesFile();
  Put16(b, names::kTurnsPerDay, s.turnsPerDay);
  Put16(b, names::kAttacksPerDay, s.attacksPerDay);
  Put16(b, names::kCovertsPerDay, s.covertsPerDay);
  Put32(b, names::kMarketLand, s.marketLand);
  Put16(b, names::kLandCreation, s.landCreation);
  return b;
}

// MESSAGES.QN and REPORTS.QN ----------------------------------------------------------

// What an edit notice says: the item and the empire name each between 0x0B and 0x07.
inline std::string Notice(const std::string& item, const std::string& empireName) {
  return std::string("Someone has edited the ") + '\x0B' + item + '\x07' + " of " + '\x0B' + empireName + '\x07';
}

// The message record of a notice: kind 0x40, origin -1, the slot ids, the text in line 1
// over 80 spaces, "/S" in line 2, 80 spaces in the other lines, stamped with the game day.
inline Bytes NoticeRecord(const std::string& text, const std::array<int32_t, 25>& slotIds) {
  Bytes r(kMessageSize, 0);
  r[0] = 0x40;
  Put32(r, 1, -1);
  for (std::size_t i = 0; i < 25; ++i) Put32(r, 5 + 4 * i, slotIds[i]);
  for (std::size_t n = 0; n < 20; ++n) {
    r[105 + 81 * n] = 80;
    std::fill_n(r.begin() + static_cast<std::ptrdiff_t>(106 + 81 * n), 80, ' ');
  }
  PutCounted(r, 105, text.substr(0, 80));
  PutCounted(r, 186, "/S");
  PutReal(r, 1725, kGameDay);
  return r;
}

// A report blanked: owner 0, ten empty lines whose characters stay, stamped with the game day.
inline Bytes BlankedReport(Bytes r) {
  Put32(r, 0, 0);
  for (std::size_t n = 0; n < 10; ++n) r[4 + 121 * n] = 0;
  PutReal(r, 1214, kGameDay);
  return r;
}

}  // namespace qn::expected

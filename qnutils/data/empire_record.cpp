/*
 * Maps slot letters to empire records and territory letters to field offsets, and copies the table
 * to and from one contiguous file image. ResetEmpireRecord turns a record into an empty slot by
 * zeroing every number and flag and then setting the non-zero defaults. FillNewEmpireTable resets
 * every slot and then overwrites slot 'A' with the computer empire.
 */
#include "data/empire_record.h"

#include <algorithm>

#include "data/game_state.h"
#include "data/names_record.h"

namespace qn {

namespace {

// Every byte from the player id to the slot flags is a number or a flag; clearing them
// first leaves only the non-zero values to set.
constexpr BytesField kNumbersAndFlags{62, 334 - 62};

// A letter below 'A' makes the difference negative, and it wraps to a huge size_t, so '@' fails
// the check just as 'Z' (index 25) does.
std::size_t SlotIndex(char slotLetter) {
  const auto i = static_cast<std::size_t>(slotLetter - 'A');
  if (i >= kEmpireSlots) RaiseRunError(kRangeCheckError);
  return i;
}

}  // namespace

// The offsets are not in letter order: 'B' lies at 223 but 'C' at 219, and 'D' at 235 comes last.
Field<int32_t> EmpireRecord::Territory(char letter) {
  switch (letter) {
    case 'A': return Field<int32_t>{215};
    case 'B': return Field<int32_t>{223};
    case 'C': return Field<int32_t>{219};
    case 'D': return Field<int32_t>{235};
    case 'E': return Field<int32_t>{227};
    case 'F': return Field<int32_t>{231};
    default: RaiseRunError(kRangeCheckError);
  }
}

EmpireRecord& EmpireTable::operator[](char slotLetter) { return slots[SlotIndex(slotLetter)]; }
const EmpireRecord& EmpireTable::operator[](char slotLetter) const { return slots[SlotIndex(slotLetter)]; }

// Slot i starts at i * 1134, so slot 'C' occupies bytes 2268 to 3401.
std::array<uint8_t, EmpireTable::kFileSize> EmpireTable::ToBytes() const {
  std::array<uint8_t, kFileSize> out{};
  for (std::size_t i = 0; i < slots.size(); ++i) {
    std::copy(slots[i].bytes.begin(), slots[i].bytes.end(), out.begin() + i * EmpireRecord::kSize);
  }
  return out;
}

void EmpireTable::FromBytes(std::span<const uint8_t, kFileSize> bytes) {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const auto from = bytes.subspan(i * EmpireRecord::kSize, EmpireRecord::kSize);
    std::copy(from.begin(), from.end(), slots[i].bytes.begin());
  }
}

void ResetEmpireRecord(EmpireRecord& r, const NamesRecord& names, Real48 currentGameDay) {
  using E = EmpireRecord;
  r.Set(E::kUserName, "");  // the length bytes only: the characters stay
  r.Set(E::kEmpireName, "");
  // Zeroing first means only the non-zero values below need setting. The player id is set to -1
  // after the fill, which marks the slot empty.
  r.Fill(kNumbersAndFlags, 0);
  r.Set(E::kPlayerId, -1);
  r.Set(E::kWeakForces, 100);
  r.Set(E::kTransports, 1);
  r.Set(E::kValue82, 75);
  for (std::size_t i = 0; i < E::kFiveValues.count; ++i) r.Set(E::kFiveValues[i], 20);
  for (char t : {'A', 'B', 'C', 'F'}) r.Set(E::Territory(t), 1);
  r.Set(E::kValue255, 3905);
  r.Set(E::kPopulation, 200);
  r.Set(E::kFood, 10000);
  r.Set(E::kValue289, 10000);
  r.Set(E::kTaxRate, 10);
  r.Set(E::kAttacksLeft, names.Get(NamesRecord::kAttacksPerDay));
  r.Set(E::kCovertsLeft, names.Get(NamesRecord::kCovertsPerDay));
  r.Set(E::kTurnsLeft, names.Get(NamesRecord::kTurnsPerDay));
  r.Set(E::kDayStamp, currentGameDay - Real48::FromLong(1));
  r.Fill(E::kTextArea, ' ');
}

void FillNewEmpireTable(GameState& state) {
  using E = EmpireRecord;
  for (EmpireRecord& r : state.empires.slots) ResetEmpireRecord(r, state.names, state.currentGameDay);

  // Slot 'A' starts from the reset values, so fields not set here keep them. kValue289 goes from
  // 10000 back to 0, and player id 0 marks the computer.
  EmpireRecord& computer = state.empires['A'];
  computer.Set(E::kPlayerId, 0);
  computer.Set(E::kUserName, "$COMPUTER$");
  computer.Set(E::kEmpireName, "The First Colony");
  computer.Set(E::kTotalTurns, 16);
  computer.Set(E::kWeakForces, 2500);
  computer.Set(E::kStrongForces, 250);
  computer.Set(E::kDefensiveForces, 100);
  computer.Set(E::kOffensiveForces, 500);
  computer.Set(E::kTransports, 15);
  computer.Set(E::kCommandBase, 10);
  computer.Set(E::kValue82, 95);
  for (char t : {'A', 'B', 'C'}) computer.Set(E::Territory(t), 15);
  for (char t : {'E', 'F'}) computer.Set(E::Territory(t), 5);
  computer.Set(E::Territory('D'), 3);
  computer.Set(E::kCovertAgents, 100);
  computer.Set(E::kPopulation, 400);
  computer.Set(E::kValue289, 0);
}

}  // namespace qn

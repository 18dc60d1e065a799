// EMPIRES.QN: the game's 25 player slots 'A' to 'Y', one empire record each, read and
// written as one block. We create the file at a reset and edit single records; the
// game plays them.
#pragma once

#include <array>
#include <span>

#include "data/encodings.h"

namespace qn {

struct GameState;
struct NamesRecord;

inline constexpr char kEmpireFile[] = "EMPIRES.QN";
inline constexpr int kEmpireSlots = 25;

// Fields without a name here mean something to the game only; we write their fresh
// values and otherwise carry them through.
struct EmpireRecord : FixedRecord<1134> {
  static constexpr TextField kUserName{0, 30};
  static constexpr TextField kEmpireName{31, 30};
  static constexpr Field<int32_t> kPlayerId{62};  // -1: empty slot, 0: the computer empire
  static constexpr Field<int32_t> kWeakForces{66};
  static constexpr Field<int32_t> kDefensiveForces{70};
  static constexpr Field<int32_t> kOffensiveForces{74};
  static constexpr Field<int32_t> kTransports{78};
  static constexpr Field<int32_t> kValue82{82};
  static constexpr Field<int32_t> kValue86{86};
  static constexpr ArrayField<int32_t> kLetterCounters{90, 26};  // 'A'..'Z'
  static constexpr ArrayField<int16_t> kFiveValues{194, 5};
  static constexpr Field<int32_t> kCommandBase{204};  // a percentage
  static constexpr Field<int32_t> kStrongForces{208};
  static constexpr ArrayField<uint8_t> kBytes212{212, 3};
  // The territory counts are not stored in letter order: see Territory().
  static constexpr ArrayField<int32_t> kValues239{239, 4};
  static constexpr Field<int32_t> kValue255{255};
  static constexpr Field<int32_t> kCovertAgents{259};
  static constexpr Field<int16_t> kTaxRate{263};     // a percentage
  static constexpr Field<int32_t> kPopulation{265};  // in millions
  static constexpr Field<int32_t> kCredits{269};
  static constexpr Field<int32_t> kBankCredits{273};
  static constexpr Field<int32_t> kFood{277};
  static constexpr Field<int16_t> kAttacksLeft{281};
  static constexpr Field<int16_t> kCovertsLeft{283};
  static constexpr Field<int16_t> kValue285{285};
  static constexpr Field<int16_t> kValue287{287};
  static constexpr Field<int32_t> kValue289{289};
  static constexpr Field<int32_t> kTotalTurns{293};
  static constexpr Field<int16_t> kTurnsLeft{297};
  static constexpr Field<Real48> kDayStamp{299};
  static constexpr Field<int32_t> kScore{305};
  static constexpr ArrayField<uint8_t> kSlotFlags{309, 25};  // 'A'..'Y'
  static constexpr BytesField kTextArea{334, 800};            // characters, no length byte

  // The territories of a kind: 'A'-'C' money territories 1-3, 'D' industrial, 'E' urban,
  // 'F' food, at the offsets the game uses.
  static Field<int32_t> Territory(char letter);

  // In use exactly when the player id is 0 or more; nothing else counts.
  bool InUse() const { return Get(kPlayerId) >= 0; }
};

// The empire file in memory, slot 'A' first.
struct EmpireTable {
  static constexpr std::size_t kFileSize = EmpireRecord::kSize * kEmpireSlots;  // 28,350

  std::array<EmpireRecord, kEmpireSlots> slots{};

  EmpireRecord& operator[](char slotLetter);
  const EmpireRecord& operator[](char slotLetter) const;

  // The file's bytes, and back: records one after another with nothing between them.
  std::array<uint8_t, kFileSize> ToBytes() const;
  void FromBytes(std::span<const uint8_t, kFileSize> bytes);
};

// An empty slot: every field its empty value except the characters of the two names,
// which stay as they were. Turns, attacks and coverts come from the names record as it
// is now; the day stamp is one day before the current game day.
void ResetEmpireRecord(EmpireRecord& record, const NamesRecord& names, Real48 currentGameDay);

// The empire table of a new game: the computer empire in slot 'A', 24 empty slots
// (written by CreateNewGame).
void FillNewEmpireTable(GameState& state);

}  // namespace qn

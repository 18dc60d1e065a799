// QN6REG.DAT: the names record, with the game's adjustable settings and the names under
// which the game shows its market, bank, forces, weapons and territory kinds.
#pragma once

#include "data/encodings.h"

namespace qn {

struct GameState;

inline constexpr char kNamesFile[] = "QN6REG.DAT";

struct NamesRecord : FixedRecord<4319> {
  static constexpr BytesField kReserved{0, 1283};  // the game's; carried through unchanged
  static constexpr Field<int16_t> kTurnsPerDay{1283};
  static constexpr Field<int16_t> kProtectionTurns{1285};
  static constexpr Field<int32_t> kMarketLand{1287};
  static constexpr Field<int16_t> kLandCreation{1291};  // territories per 1/50 of a day
  static constexpr TextField kFoodMarketName{1293, 255};
  static constexpr TextField kBankName{1549, 255};
  static constexpr Field<int16_t> kBankInterest{1805};
  static constexpr Field<int16_t> kAttacksPerDay{1807};
  static constexpr Field<int16_t> kCovertsPerDay{1809};
  static constexpr TextField kWeakForceName{1811, 30};
  static constexpr TextField kOffensiveForceName{1842, 30};
  static constexpr TextField kDefensiveForceName{1873, 30};
  static constexpr TextField kStrongForceName{1904, 30};
  static constexpr TextField kTransportName{1935, 30};
  static constexpr TextField kCovertAgentName{1966, 30};
  static constexpr TextField kNuclearWeaponName{1997, 30};
  static constexpr TextField kChemicalWeaponName{2028, 30};
  static constexpr TextField kBiologicalWeaponName{2059, 30};
  // By territory letter: 'A'-'C' money territories 1-3, 'D' industrial, 'E' urban, 'F' food.
  static constexpr TextArrayField kTerritoryNames{2090, 30, 6};
  static constexpr Field<int16_t> kSpareNamesWord{2276};
  static constexpr BytesField kSpareArea{2278, 2041};

  static constexpr TextField TerritoryName(char letter) { return kTerritoryNames[static_cast<std::size_t>(letter - 'A')]; }
};

// The defaults of a first run. The whole record is cleared first, so the bytes behind
// each default text are zeros.
void DefaultNamesRecord(NamesRecord& record);

// Makes the in-memory names record equal to QN6REG.DAT, writing the defaults there
// first when the file cannot be opened. Run at start-up and at every reset.
void LoadOrCreateNames(GameState& state);

// Rewrites QN6REG.DAT with the in-memory names record, every byte of it.
void SaveNamesRecord(GameState& state);

}  // namespace qn

// GAMESET.QN: the settings record, global game state that the game keeps between runs.
// We write its reset values and otherwise carry it through unchanged.
#pragma once

#include "data/encodings.h"

namespace qn {

struct GameState;

inline constexpr char kSettingsFile[] = "GAMESET.QN";

struct SettingsRecord : FixedRecord<690> {
  // The game amounts, letter values and letter integers mean something to the game only.
  static constexpr Field<int32_t> kGameAmountA{0};
  static constexpr Field<int32_t> kCurrentMarketLand{4};  // territories now on the market
  static constexpr Field<int32_t> kGameAmountB{8};
  static constexpr Field<int32_t> kGameAmountC{12};
  static constexpr Field<int32_t> kGameAmountD{16};
  static constexpr Field<Real48> kResetDay{20};  // the game day of the last reset
  static constexpr Field<int32_t> kGameAmountE{26};
  static constexpr Field<int32_t> kGameAmountF{30};
  static constexpr ArrayField<int32_t> kLetterValues{34, 26};    // 'A'..'Z'
  static constexpr ArrayField<int16_t> kLetterIntegers{138, 26};  // 'A'..'Z'
  static constexpr BytesField kSpareArea{190, 500};

  static constexpr Field<int32_t> LetterValue(char letter) { return kLetterValues[static_cast<std::size_t>(letter - 'A')]; }
  static constexpr Field<int16_t> LetterInteger(char letter) {
    return kLetterIntegers[static_cast<std::size_t>(letter - 'A')];
  }
};

struct EventRecord;

// Fills the in-memory settings record with the values of a new game; entries 'J' to 'Z'
// of both letter tables keep what the record held.
void FillNewSettings(GameState& state);

// The first event of a new game: land creation, due 1/50 of a day after the reset.
EventRecord LandCreationEvent(const GameState& state);


// The one repair made on loading: a negative current market land becomes 0.
void RepairAfterLoad(SettingsRecord& record);

}  // namespace qn

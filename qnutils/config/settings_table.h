// The seven game settings of the names record as the settings editor offers them, with
// their range checks. The command line changes them under the same checks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/names_record.h"

namespace qn {

// One setting: its menu item, its prompt, the word scripts name it by, and the highest
// value it takes (the lowest is 1). All are integers but market land, a long integer.
struct Setting {
  std::string_view item;
  std::string_view prompt;
  std::string_view closing;
  std::string_view key;
  int32_t limit;
  std::size_t offset;
  bool isLong = false;

  bool Accepts(int32_t value) const { return value >= 1 && value <= limit; }
  int32_t Get(const NamesRecord& names) const {
    return isLong ? names.Get(Field<int32_t>{offset}) : names.Get(Field<int16_t>{offset});
  }
  void Set(NamesRecord& names, int32_t value) const {  // an accepted value
    if (isLong) {
      names.Set(Field<int32_t>{offset}, value);
    } else {
      names.Set(Field<int16_t>{offset}, static_cast<int16_t>(value));
    }
  }
};

inline constexpr std::array<Setting, 7> kSettings = {{
    {"Turns per Day", "Set New # of turns per Day [1-100, Default = ", "]: ", "turns_per_day", 100,
     NamesRecord::kTurnsPerDay.offset},
    {"Turns Of Protection", "Set New # of turns of protection [1-10000, Default = ", "]: ", "protection_turns", 10000,
     NamesRecord::kProtectionTurns.offset},
    {"Market Land", "Set New # of territories in original market [1-10000, Default = ", "]: ", "market_land", 10000,
     NamesRecord::kMarketLand.offset, true},
    {"Land Creation", "Set New # of territories to create per 1/50th of a day [1-100, Default = ", "]: ",
     "land_creation", 100, NamesRecord::kLandCreation.offset},
    {"Bank Interest", "Set New Bank Daily Interest Rate [1-100, Default = ", "] : ", "bank_interest", 100,
     NamesRecord::kBankInterest.offset},
    {"Attacks per Day", "Set New # of Attacks Per Day [1-10, Default = ", "] : ", "attacks_per_day", 10,
     NamesRecord::kAttacksPerDay.offset},
    {"Coverts per Day", "Set New # of Coverts Per Day [1-1000, Default = ", "] : ", "coverts_per_day", 1000,
     NamesRecord::kCovertsPerDay.offset},
}};

}  // namespace qn

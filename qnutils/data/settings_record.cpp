/*
 * Builds the settings record of a new game and the first event that goes with it, and makes the
 * one repair applied when a saved record loads. FillNewSettings writes into state.settings in
 * place, so any field it does not set keeps what the record held. LandCreationEvent reads the same
 * GameState's names record and current game day.
 */
#include "data/settings_record.h"

#include <array>

#include "data/event_files.h"
#include "data/game_state.h"

namespace qn {

namespace {

// Only 'A' to 'I' get reset values: the loop below writes these nine and zeroes the same nine
// letter integers, so 'J' to 'Z' of both 26-entry tables stay as they were.
constexpr std::array<int32_t, 9> kResetLetterValues = {3000, 1500, 1800, 800, 3300, 1200, 900, 100, 500};  // 'A'..'I'

// 0.02 of a day: the 1/50 of a day in which the land creation setting counts.
constexpr Real48 kLandCreationDelay = Real48::FromBytes({0x7B, 0x71, 0x3D, 0x0A, 0xD7, 0x23});

}  // namespace

void FillNewSettings(GameState& state) {
  using S = SettingsRecord;
  SettingsRecord& r = state.settings;
  r.Set(S::kGameAmountA, 10000000);
  r.Set(S::kCurrentMarketLand, state.names.Get(NamesRecord::kMarketLand));
  r.Set(S::kGameAmountB, 25);
  r.Set(S::kGameAmountD, 2);
  // LandCreationEvent adds its delay to this same current game day.
  r.Set(S::kResetDay, state.currentGameDay);
  r.Set(S::kGameAmountC, 100000);
  r.Set(S::kGameAmountF, 0);
  r.Set(S::kGameAmountE, -1);
  for (std::size_t i = 0; i < kResetLetterValues.size(); ++i) {
    r.Set(S::kLetterValues[i], kResetLetterValues[i]);
    r.Set(S::kLetterIntegers[i], 0);
  }
  // The 500 spare bytes all become spaces.
  r.Fill(S::kSpareArea, ' ');
}

EventRecord LandCreationEvent(const GameState& state) {
  EventRecord event;
  // Starts from a blank event, so each field not set below keeps the blank value.
  BlankEvent(event);
  event.Set(EventRecord::kEventCode, kLandCreationEvent);
  event.Set(EventRecord::kAmount, state.names.Get(NamesRecord::kLandCreation));
  event.Set(EventRecord::kDueTime, state.currentGameDay + kLandCreationDelay);
  return event;
}

void RepairAfterLoad(SettingsRecord& record) {
  // Only negatives are changed: -3 becomes 0, while a positive count is kept however large.
  if (record.Get(SettingsRecord::kCurrentMarketLand) < 0) record.Set(SettingsRecord::kCurrentMarketLand, 0);
}

}  // namespace qn

// The program's data state for one run: the game directory, the three records it keeps
// in memory for the whole run, and the current game day. One object, passed by
// reference, so that every test starts from a fresh state.
#pragma once

#include "data/empire_record.h"
#include "data/game_clock.h"
#include "data/names_record.h"
#include "data/real48.h"
#include "data/settings_record.h"
#include "platform/dos_file.h"

namespace qn {

struct GameState {
  explicit GameState(DosFiles gameDir) : files(std::move(gameDir)) {}

  DosFiles files;
  // Filled by LoadOrCreateNames at start-up and again at every reset.
  NamesRecord names;
  // Nothing fills these two until LoadGameData or a reset does; until then they hold
  // zeros, which is also what a reset writes where it sets nothing.
  SettingsRecord settings;
  EmpireTable empires;
  // Set once as the program starts; every stamp of the run carries it.
  Real48 currentGameDay;
};

// The game clock's start: the current game day from the clock, read once.
inline void StartGameClock(GameState& state, const DateTime& now) { state.currentGameDay = CurrentGameDay(now); }

}  // namespace qn

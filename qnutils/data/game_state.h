// The program's data state for one run: the game directory, the three records it keeps
// in memory for the whole run, and the current game day. One object, passed by
// reference, so that every test starts from a fresh state.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/empire_record.h"
#include "data/event_files.h"
#include "data/game_clock.h"
#include "data/names_record.h"
#include "data/real48.h"
#include "data/settings_record.h"
#include "platform/clock.h"
#include "platform/dos_file.h"

namespace qn {

struct GameState {
  explicit GameState(DosFiles gameDir) : files(std::move(gameDir)) {}

  DosFiles files;
  // Filled by LoadOrCreateNames at start-up and again at every reset.
  NamesRecord names;
  // The names record as QN6REG.DAT holds it since the last load or save: what the change
  // log compares a save with.
  NamesRecord savedNames;
  // Nothing fills these two until LoadGameData or a reset does; until then they hold
  // zeros, which is also what a reset writes where it sets nothing.
  SettingsRecord settings;
  EmpireTable empires;
  // Set once as the program starts; every stamp of the run carries it.
  Real48 currentGameDay;
  // The wall clock, for the change log's stamps.
  ClockSource clock = LocalNow;
  // How many backups a reset keeps (data/backups.h); none unless the program's entry or
  // the subcommand sets it from QNUTILS_BACKUPS.
  int backupsToKeep = 0;

  // What the empire editor has changed since the empires were loaded or saved, posted by
  // the save that makes it true (SaveGameData): the players never read of a change that
  // a failed save or the sysop's Ctrl-C left out of EMPIRES.QN.
  struct UnsavedEdits {
    std::map<char, std::string> empires;  // slot letter -> the empire's name as saved
    std::vector<MessageRecord> notices;   // for MESSAGES.QN, in the order made
    std::vector<int16_t> deletedPlayers;  // whose reports REPORTS.QN loses
    std::vector<std::string> changes;     // for the change log: "B \"name\": what old -> new"
    bool empty() const { return empires.empty(); }
  } unsaved;
  // The empire table as it was last loaded or saved, for the names above.
  EmpireTable savedEmpires;
};

// The game clock's start: the current game day from the clock, read once.
inline void StartGameClock(GameState& state, const DateTime& now) { state.currentGameDay = CurrentGameDay(now); }

}  // namespace qn

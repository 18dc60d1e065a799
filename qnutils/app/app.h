// The program's state for one run, built in the order the modules start:
// console (the Machine), list menu unit, window manager, game clock.
#pragma once

#include "data/game_state.h"
#include "platform/dos_file.h"
#include "platform/machine.h"
#include "ui/list.h"
#include "ui/lock_wait.h"
#include "ui/window.h"

namespace qn {

struct App {
  // The game directory is the current directory, unless a test names another.
  explicit App(Machine& machine, DosFiles gameDir = DosFiles("."))
      : m(machine), list(StartListUnit(machine)), kit(machine), game(std::move(gameDir)) {
    StartGameClock(game, m.clock());
    game.clock = m.clock;
    WaitForLocksOnStatusLine(kit, game.files);
  }

  Machine& m;
  ListUnit list;   // seeds the random generator and draws ListCheck
  WindowKit kit;   // clears the screen, installs WindowExit, opens StatusWindow
  GameState game;  // the records held for the whole run; the current game day, read once
};

}  // namespace qn

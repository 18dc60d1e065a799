// The program's state for one run, built in the order the modules start:
// console (the Machine), list menu unit, window manager, game clock.
#pragma once

#include "platform/machine.h"
#include "ui/list.h"
#include "ui/window.h"

namespace qn {

struct App {
  explicit App(Machine& machine) : m(machine), list(StartListUnit(machine)), kit(machine) {}

  Machine& m;
  ListUnit list;  // seeds the random generator and draws ListCheck
  WindowKit kit;  // clears the screen, installs WindowExit, opens StatusWindow
};

}  // namespace qn

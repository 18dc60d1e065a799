// The spine of the program: the main window and the main menu that dispatches to the tools.
#pragma once

#include <cstdint>

#include "app/app.h"

namespace qn {

enum class MainChoice : int16_t { Escape = 0, ResetGame = 1, EditParameters = 2, FullEditor = 3, Quit = 4 };

// Shows the main menu once (a fresh list and window each time) and returns the choice.
MainChoice ShowMainMenu(App& app);

// The main program after start-up: everything up to the normal end (exit code 0).
void MainProgram(App& app);

}  // namespace qn

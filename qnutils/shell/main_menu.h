// The spine of the program: the main window and the main menu that dispatches to the tools.
#pragma once

#include <cstdint>

#include "app/app.h"
#include "ui/menu.h"

namespace qn {

// Where the main screen's windows stand (the tests read them from here too).
inline constexpr FrameSpec kMainWindow{2, 2, 69, 20, 0x4C, 0x4F, 0x47, "Quenlor Utility System", 2};
inline constexpr FrameSpec kMainMenu = BlueFrame(51, 3, 78, 11, "Main Menu", 2);

enum class MainChoice : int16_t { Escape = 0, ResetGame = 1, EditParameters = 2, FullEditor = 3, Quit = 4 };

// Shows the main menu once (a fresh list and window each time) and returns the choice.
MainChoice ShowMainMenu(App& app);

// The main program after start-up: everything up to the normal end (exit code 0).
void MainProgram(App& app);

}  // namespace qn

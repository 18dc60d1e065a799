// "Reset Quenlor 6": the question, the settings editor, and a new game on "Save & Quit".
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"
#include "ui/menu.h"

namespace qn {

// Over the main window, in its place and colours.
inline constexpr FrameSpec kResetWindow{2, 2, 69, 20, 0x4C, 0x4F, 0x47, "Quenlor Reset System", 2};

void RunGameReset(App& app);

// A new game (CreateNewGame) after a backup of the old one (MakeBackup, as many kept as
// game.backupsToKeep says), with the change log's lines naming `tool`. Returns where the
// backup went ("" when none are kept). A backup that fails stops the reset before it
// changed anything. `logCode`, where given, gets the change log's outcome (LogChanges).
std::string ResetWithBackup(GameState& game, std::string_view tool, int* logCode = nullptr);

}  // namespace qn

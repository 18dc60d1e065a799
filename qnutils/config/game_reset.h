// "Reset Quenlor 6": the question, the settings editor, and a new game on "Save & Quit".
#pragma once

#include "app/app.h"
#include "ui/menu.h"

namespace qn {

// Over the main window, in its place and colours.
inline constexpr FrameSpec kResetWindow{2, 2, 69, 20, 0x4C, 0x4F, 0x47, "Quenlor Reset System", 2};

void RunGameReset(App& app);

}  // namespace qn

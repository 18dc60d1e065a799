// The seven game settings of the names record, reviewed and changed before a reset.
#pragma once

#include "app/app.h"
#include "ui/menu.h"

namespace qn {

// Where the settings editor's windows stand, in the reset window: the menu, and the
// prompt of a setting.
inline constexpr FrameSpec kSettingsMenu = BlueFrame(56, 3, 78, 12, "Main Menu", 2);
inline constexpr FrameSpec kSettingsPrompt{5, 15, 75, 20, 0x5D, 0x5F, 0x57, "Edit Setup Window", 1};

// Runs in the reset window until "Save & Quit" (sets `resetFlag`) or "ABORT!" (leaves
// it alone). Edits the names record in memory and writes no file itself.
void RunSettingsEditor(App& app, bool& resetFlag);

}  // namespace qn

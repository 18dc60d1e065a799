// The game's vocabulary: the names of its market, bank, forces, weapons and territories.
#pragma once

#include "app/app.h"
#include "ui/menu.h"

namespace qn {

// Where the names editor's windows stand: the names, their menu (seven rows for eighteen
// items: the list scrolls), the prompt, and above it the line the new text is typed in.
inline constexpr FrameSpec kNamesWindow{2, 2, 59, 23, 0x4C, 0x4F, 0x47, "Quenlor Names Editor", 2};
inline constexpr FrameSpec kNamesMenu = BlueFrame(50, 3, 78, 9, "Main Menu", 2);
inline constexpr FrameSpec kNamesPrompt{10, 15, 70, 20, 0x4C, 0x4F, 0x47, "Edit Setup Window", 1};
inline constexpr FrameSpec kNamesInput = BlueFrame(10, 2, 50, 3, "Enter Strings", 1);

// Changes go into the names record in memory at once; "Quit & Save" writes QN6REG.DAT
// once on the way out, "ABORT!" writes nothing.
void RunNamesEditor(App& app);

}  // namespace qn

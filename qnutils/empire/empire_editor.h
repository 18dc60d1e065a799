// "Quenlor Full-Editor": pick an empire, change its values, forces and territories, or
// delete the player. Loads GAMESET.QN and EMPIRES.QN on entry and saves both at the end.
#pragma once

#include "app/app.h"
#include "empire/edit_screen.h"

namespace qn {

// Where the editor's windows stand: its own, its menu, the list of empires, and the line
// over the status line while the files load.
inline constexpr FrameSpec kEditorWindow{2, 2, 39, 20, 0x4C, 0x4F, 0x47, "Empire Editor", 2};
inline constexpr FrameSpec kEditorMenu = BlueFrame(60, 3, 78, 5, "Main Menu", 2);
inline constexpr FrameSpec kEmpireList = MagentaFrame(35, 5, 75, 15, "Select Empire", 1);
inline constexpr int kLoadingRow = 25;

void RunEmpireEditor(App& app);

}  // namespace qn

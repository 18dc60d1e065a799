// "Quenlor Full-Editor": pick an empire, change its values, forces and territories, or
// delete the player. Loads GAMESET.QN and EMPIRES.QN on entry and saves both at the end.
#pragma once

#include "app/app.h"

namespace qn {

void RunEmpireEditor(App& app);

}  // namespace qn

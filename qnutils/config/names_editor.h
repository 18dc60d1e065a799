// The game's vocabulary: the names of its market, bank, forces, weapons and territories.
#pragma once

#include "app/app.h"

namespace qn {

// Changes go into the names record in memory at once; "Quit & Save" writes QN6REG.DAT
// once on the way out, "ABORT!" writes nothing.
void RunNamesEditor(App& app);

}  // namespace qn

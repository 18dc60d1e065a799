// The seven game settings of the names record, reviewed and changed before a reset.
#pragma once

#include "app/app.h"

namespace qn {

// Runs in the reset window until "Save & Quit" (sets `resetFlag`) or "ABORT!" (leaves
// it alone). Edits the names record in memory and writes no file itself.
void RunSettingsEditor(App& app, bool& resetFlag);

}  // namespace qn

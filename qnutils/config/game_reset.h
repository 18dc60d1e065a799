// "Reset Quenlor 6": the question, the settings editor, and a new game on "Save & Quit".
#pragma once

#include "app/app.h"

namespace qn {

void RunGameReset(App& app);

}  // namespace qn

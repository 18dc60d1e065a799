// A screen's wait for the game directory's writers' lock: the status line says so while
// it lasts, a signal still ends the program at once, and after the wait's limit the
// save gives up with an error report (DosFiles::WriteLock).
#pragma once

#include "platform/dos_file.h"
#include "ui/window.h"

namespace qn {

// Writes `text` over row 25, where StatusWindow is, and puts the console back as it was.
void ShowOnStatusLine(Console& con, std::string_view text);

void WaitForLocksOnStatusLine(WindowKit& kit, DosFiles& files);

}  // namespace qn

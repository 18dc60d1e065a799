#include "empire/empire_editor.h"

namespace qn {

void RunEmpireEditor(App&) {}  // being built

}  // namespace qn

#include "config/names_editor.h"

namespace qn {

void RunNamesEditor(App&) {}  // being built

}  // namespace qn

#include "config/game_reset.h"

namespace qn {

void RunGameReset(App&) {}  // being built

}  // namespace qn

// The one-key answers to "[y/N]" questions.
#pragma once

#include "platform/console.h"

namespace qn {

// Reads keys without echo until one is Y or N in either case, and gives it in upper
// case. Every other key, extended ones included, is ignored; Enter counts as N only
// when `enterMeansNo`.
char ReadYesNo(Console& con, bool enterMeansNo);

}  // namespace qn

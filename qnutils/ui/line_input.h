// Reading one typed line at the cursor of the active window: the prompts' input.
#pragma once

#include <cstddef>
#include <string>

#include "platform/console.h"

namespace qn {

constexpr std::size_t kLineInputMax = 126;

// Reads keys until Enter and gives the stored text (CP437, at most 126 characters, no
// line end). Characters from 0x20 up are stored and echoed in the current attribute;
// Backspace takes back the last one, Escape all of them; Enter moves the cursor to
// column 1 of the next row. Other control characters and extended keys do nothing.
// An empty result is how callers know the old value is to stay.
std::string LineInput(Console& con);

}  // namespace qn

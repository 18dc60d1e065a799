// A sysop's session, recorded as the frames the program presents, step by step: the
// headless terminal gives the keys and keeps every frame, so a benchmark can draw the
// very same screens through any writer.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal.h"

namespace bench {

struct Step {
  std::string name;
  std::vector<qn::Frame> frames;  // in the order presented
};

// Runs the program on a game made in `dir` (an empty directory) through the session's
// keys; step 0 is the first screen.
std::vector<Step> RecordSysopSession(const std::string& dir);

}  // namespace bench

// Everything the program touches outside itself, in one object: each test builds a
// fresh one around a headless terminal; the real program builds one around the terminal.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/heap.h"
#include "platform/runtime.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace qn {

struct Machine {
  explicit Machine(Terminal& terminal, uint8_t videoMode = 3, ClockSource clockSource = LocalNow)
      : video(videoMode), console(video, terminal), clock(std::move(clockSource)) {}

  Runtime runtime;
  Heap heap;
  Video video;
  Console console;
  ClockSource clock;
  Random random;
};

}  // namespace qn

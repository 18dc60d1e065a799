// The peer a sysop would otherwise pick: ncurses drawing the same frames into a
// pseudo-terminal as an xterm-256color, one refresh per frame, bytes counted on the
// terminal's side.
#pragma once

#include <cstddef>

#include "platform/terminal.h"

namespace bench {

class CursesPeer {
 public:
  CursesPeer();
  ~CursesPeer();
  CursesPeer(const CursesPeer&) = delete;
  CursesPeer& operator=(const CursesPeer&) = delete;

  // Bytes ncurses sent when it started (set-up sequences), before any frame.
  std::size_t startBytes() const { return startBytes_; }
  // Draws the frame with one refresh; the bytes that reached the terminal.
  std::size_t Draw(const qn::Frame& frame);

 private:
  std::size_t Drain();

  int master_ = -1, slave_ = -1;
  void* screen_ = nullptr;
  std::size_t startBytes_ = 0;
};

}  // namespace bench

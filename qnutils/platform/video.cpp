/*
 * Maps page numbers onto the video memory and records writes to the CGA mode port.
 */
#include "platform/video.h"

namespace qn {

uint8_t* Video::Page(int page) {
  // Mode 7 has one page; other modes wrap the number, so page 5 is page 1.
  if (mode_ == kMonochromeMode) page = 0;
  return memory_.data() + (page & 3) * kPageBytes;
}

const uint8_t* Video::Page(int page) const {
  if (mode_ == kMonochromeMode) page = 0;
  return memory_.data() + (page & 3) * kPageBytes;
}

void Video::OutPort(uint16_t port, uint8_t value) {
  if (port != kCgaModePort) return;
  cgaMode_ = value;
  ++cgaWrites_;
}

}  // namespace qn

// The writer on frames the input draws: whatever the frames, the terminal kind and the
// character set, libvterm decoding the bytes shows every cell's character and colours
// and the cursor where the frame has them, also where terminals decode the line-drawing
// set or erase their own way.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "vterm_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  constexpr std::size_t kinds = sizeof qn::picture::kKinds / sizeof qn::picture::kKinds[0];
  const qn::picture::Kind& k = qn::picture::kKinds[data[0] % kinds];
  qn::picture::FrameMaker make(std::vector<uint8_t>(data + 1, data + size));
  qn::picture::PictureCheck check(k);
  qn::Frame frame = make.Screen();
  for (int step = 0; step < 6; ++step) {
    const std::string diff = check.Show(frame);
    if (!diff.empty()) qn::fuzz::Fail("the terminal shows another picture", k.term + std::string("\n") + diff);
    if (make.exhausted()) break;
    if (make.Next(4) == 0) {
      frame = make.Screen();
    } else {
      make.Change(frame, 1 + make.Next(3));
    }
  }
  return 0;
}

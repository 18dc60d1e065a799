// The writer on frames the input draws: whatever the frames, the terminal kind and the
// character set, libvterm decoding the bytes shows every cell's character and colours
// and the cursor where the frame has them.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "vterm_picture.h"

namespace {

struct Kind {
  const char* term;
  qn::Charset charset;
};

constexpr Kind kKinds[] = {
    {"xterm-256color", qn::Charset::Utf8}, {"vt220", qn::Charset::Utf8}, {"linux", qn::Charset::Utf8},
    {"xterm", qn::Charset::Ascii},         {"vt52", qn::Charset::Ascii}, {"syncterm", qn::Charset::Cp437},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Kind& k = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
  qn::picture::FrameMaker make(std::vector<uint8_t>(data + 1, data + size));
  qn::AnsiWriter w = qn::WriterForTerm(k.term, k.charset);
  const qn::LineDrawing lines = qn::LineDrawingForTerm(k.term);
  qn::picture::VtermScreen screen(k.charset);
  screen.Feed(qn::EnterScreen(k.charset));
  qn::Frame frame = make.Screen();
  for (int step = 0; step < 6; ++step) {
    screen.Feed(w.Render(frame));
    const std::string diff = qn::picture::Differences(frame, screen, w, lines);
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

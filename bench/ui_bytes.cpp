// Bytes sent to the terminal for typical screen changes, beside the bytes of the changed
// cells' glyphs alone (what any writer must send at the least, before cursor moves and colours),
// and what the same changes cost in the CP437 and ASCII character sets.
#include <cstdio>
#include <deque>
#include <string>

#include "platform/ansi_writer.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "shell/app.h"
#include "shell/main_menu.h"
#include "ui/window.h"

namespace {

struct Stop {};

// Renders every presented frame as the real terminal would and remembers the cost.
class MeasuringTerminal : public qn::Terminal {
 public:
  std::deque<qn::Key> keys;
  std::size_t lastBytes = 0, lastCells = 0, lastGlyphBytes = 0, lastCp437Bytes = 0, lastAsciiBytes = 0;

  void Present(const qn::Frame& frame) override {
    lastBytes = writer_.Render(frame).size();
    lastCp437Bytes = cp437Writer_.Render(frame).size();
    lastAsciiBytes = asciiWriter_.Render(frame).size();
    lastCells = lastGlyphBytes = 0;
    for (int at = 0; at < qn::kCellBytes; at += 2) {
      if (first_ || frame.cells[at] != shown_.cells[at] || frame.cells[at + 1] != shown_.cells[at + 1]) {
        ++lastCells;
        lastGlyphBytes += qn::Cp437ToUtf8(frame.cells[at]).size();
      }
    }
    shown_ = frame;
    first_ = false;
  }
  qn::Key ReadKey() override {
    if (keys.empty()) throw Stop{};
    const qn::Key k = keys.front();
    keys.pop_front();
    return k;
  }
  bool KeyWaiting() override { return false; }

 private:
  qn::AnsiWriter writer_;
  qn::AnsiWriter cp437Writer_{qn::Palette::LinuxConsole, qn::Charset::Cp437};
  qn::AnsiWriter asciiWriter_{qn::Palette::Ansi16, qn::Charset::Ascii, qn::LineDrawing::Vt100};
  qn::Frame shown_{};
  bool first_ = true;
};

void Report(const char* what, const MeasuringTerminal& t) {
  std::printf("%-34s %6zu bytes sent   %5zu cells changed   %6zu bytes of their glyphs   cp437 %5zu   ascii %5zu\n",
              what, t.lastBytes, t.lastCells, t.lastGlyphBytes, t.lastCp437Bytes, t.lastAsciiBytes);
}

}  // namespace

int main() {
  {
    MeasuringTerminal term;
    qn::Machine m(term);
    qn::App app(m);
    term.keys = {qn::keys::Down};
    try {
      // First showing of the main menu, then one Down.
      qn::MainProgram(app);
    } catch (const Stop&) {
    }
    Report("move the menu bar by one item", term);
  }
  {
    MeasuringTerminal term;
    qn::Machine m(term);
    qn::App app(m);
    qn::FRAMEWINDOW main(app.kit);
    main.Init(2, 2, 69, 20, 0x4C, 0x4F, 0x47, "Quenlor Utility System", 2);
    m.console.Present();
    Report("first full screen (main window)", term);
    qn::FRAMEWINDOW box(app.kit);
    box.Init(20, 6, 60, 14, 0x19, 0x1F, 0x17, "Window", 2);
    m.console.Present();
    Report("open a 43x11 framed window", term);
    box.Done();
    m.console.Present();
    Report("close it again", term);
    main.Done();
  }
  return 0;
}

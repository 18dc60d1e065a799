// Bytes on the wire for a sysop's session: the same frames drawn by ncurses (as an
// xterm-256color, in a pseudo-terminal, one refresh per frame) and by QNUTILS's writer in
// each character set, per step and for the whole session. Run from an empty directory
// (bench/ui.sh does): the session makes its game there.
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "curses_peer.h"
#include "terminal/ansi_writer.h"
#include "session.h"

namespace {

struct Writer {
  const char* name;
  const char* term;
  qn::Charset charset;
};

// What each character set's terminal is taken to be: an xterm for UTF-8 and ASCII (the
// peer's terminal), SyncTERM for CP437.
constexpr Writer kWriters[] = {
    {"utf8", "xterm-256color", qn::Charset::Utf8},
    {"cp437", "syncterm", qn::Charset::Cp437},
    {"ascii", "xterm-256color", qn::Charset::Ascii},
};
constexpr int kWriterCount = sizeof kWriters / sizeof kWriters[0];

double Ratio(std::size_t ours, std::size_t theirs) { return theirs == 0 ? 0.0 : double(ours) / double(theirs); }

}  // namespace

int main() {
  std::setlocale(LC_ALL, "C.UTF-8");  // ncurses sends its wide characters as UTF-8
  const std::vector<bench::Step> steps = bench::RecordSysopSession(std::filesystem::current_path().string());

  bench::CursesPeer peer;
  std::vector<qn::AnsiWriter> writers;
  for (const Writer& w : kWriters) writers.push_back(qn::WriterForTerm(w.term, w.charset));

  std::printf("%-40s %6s %7s", "step", "frames", "ncurses");
  for (const Writer& w : kWriters) std::printf(" %7s %6s", w.name, "ratio");
  std::printf("\n");
  std::size_t totalPeer = 0;
  std::size_t total[kWriterCount] = {};
  std::size_t frames = 0;
  for (std::size_t s = 0; s < steps.size(); ++s) {
    std::size_t theirs = s == 0 ? peer.startBytes() : 0;
    std::size_t ours[kWriterCount] = {};
    for (int i = 0; i < kWriterCount; ++i) {
      if (s == 0) ours[i] += qn::EnterScreen(qn::ProfileFor(kWriters[i].term, kWriters[i].charset)).size();
    }
    for (const qn::Frame& f : steps[s].frames) {
      theirs += peer.Draw(f);
      for (int i = 0; i < kWriterCount; ++i) ours[i] += writers[i].Render(f).size();
    }
    frames += steps[s].frames.size();
    totalPeer += theirs;
    std::printf("%-40s %6zu %7zu", steps[s].name.c_str(), steps[s].frames.size(), theirs);
    for (int i = 0; i < kWriterCount; ++i) {
      total[i] += ours[i];
      std::printf(" %7zu %6.2f", ours[i], Ratio(ours[i], theirs));
    }
    std::printf("\n");
    // The typing step shows one frame a key: its bytes a key as well.
    if (steps[s].name.starts_with("typing") && !steps[s].frames.empty()) {
      const double keys = static_cast<double>(steps[s].frames.size());
      std::printf("%-40s %6s %7.1f", "  the same, bytes a key", "", static_cast<double>(theirs) / keys);
      for (int i = 0; i < kWriterCount; ++i) std::printf(" %7.1f %6.2f", static_cast<double>(ours[i]) / keys, Ratio(ours[i], theirs));
      std::printf("\n");
    }
  }
  std::printf("%-40s %6zu %7zu", "whole session", frames, totalPeer);
  for (int i = 0; i < kWriterCount; ++i) std::printf(" %7zu %6.2f", total[i], Ratio(total[i], totalPeer));
  std::printf("\n");
  return 0;
}

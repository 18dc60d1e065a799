#include "cli/deferred_signals.h"

#include <csignal>

namespace qn {

namespace {

// What Windows raises as signals: Ctrl-C (SIGINT), Ctrl-Break (SIGBREAK) and SIGTERM. A
// closing window, a logoff and a shutdown reach the console's own handler, not these.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGBREAK};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

volatile sig_atomic_t g_pending = 0;  // see the header: the one record a handler reaches
void (*g_previous[kCount])(int);

void OnSignal(int sig) {
  if (g_pending != 0) {
    // The second: its default action.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  g_pending = sig;
  // The C run-time resets a handler to the default once it ran: the next one is a second.
  std::signal(sig, OnSignal);
}

}  // namespace

DeferredSignals::DeferredSignals() {
  g_pending = 0;
  for (int i = 0; i < kCount; ++i) g_previous[i] = std::signal(kSignals[i], OnSignal);
}

DeferredSignals::~DeferredSignals() {
  for (int i = 0; i < kCount; ++i) std::signal(kSignals[i], g_previous[i] == SIG_ERR ? SIG_DFL : g_previous[i]);
}

int DeferredSignals::pending() const { return g_pending; }

}  // namespace qn

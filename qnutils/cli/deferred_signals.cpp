#include "cli/deferred_signals.h"

#include <csignal>

namespace qn {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

volatile sig_atomic_t g_pending = 0;  // see the header: the one record a handler reaches
struct sigaction g_previous[kCount];

void OnSignal(int sig) {
  if (g_pending != 0) {
    // The second: its default action, as soon as this handler returns.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
    return;
  }
  g_pending = sig;
}

}  // namespace

DeferredSignals::DeferredSignals() {
  g_pending = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a file operation must not fail because a signal came
  for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

DeferredSignals::~DeferredSignals() {
  for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
}

int DeferredSignals::pending() const { return g_pending; }

}  // namespace qn

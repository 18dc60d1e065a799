#include "terminal/terminal_signals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qn::terminal_signals {

namespace {

constexpr int kHaltSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = 12;

// Everything a handler touches, fixed at Install: only plain data, so a handler never
// allocates or locks.
struct Record {
  volatile sig_atomic_t installed = 0;
  volatile sig_atomic_t halt = 0;
  volatile sig_atomic_t resize = 0;
  volatile sig_atomic_t resume = 0;
  int fd = -1;
  termios cooked{};
  char leave[160]{};
  std::size_t leaveLen = 0;
  int wake[2] = {-1, -1};
  int signals[kSignalCount]{};
  struct sigaction previous[kSignalCount]{};
  int count = 0;
  bool atExitRegistered = false;
};

Record g;  // see the header: the one record signal handlers can reach

void EmergencyRestore() {
  if (!g.installed) return;
  const int savedErrno = errno;
  ssize_t ignored = write(g.fd, g.leave, g.leaveLen);
  (void)ignored;
  tcsetattr(g.fd, TCSANOW, &g.cooked);
  errno = savedErrno;
}

void Wake() {
  const int savedErrno = errno;
  ssize_t ignored = write(g.wake[1], "!", 1);
  (void)ignored;
  errno = savedErrno;
}

void SetDefault(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
}

// The signal is blocked while its handler runs: raised now, it takes its default action
// as soon as the handler returns.
void DieBy(int sig) {
  SetDefault(sig);
  raise(sig);
}

void OnHalt(int sig) {
  if (g.halt != 0) {
    EmergencyRestore();
    DieBy(sig);
    return;
  }
  g.halt = sig;
  Wake();
}

void OnCrash(int sig) {
  EmergencyRestore();
  DieBy(sig);
}

void OnStop(int sig);

void Handle(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Restart interrupted calls: a key press must not turn a file read elsewhere in the
  // program into an error. poll() returns early regardless, and the pipe wakes it anyway.
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

void OnStop(int sig) {
  EmergencyRestore();
  SetDefault(sig);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  raise(sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // the process stops here until it is continued
  Handle(sig, OnStop);
  g.resume = 1;
  Wake();
}

void OnContinue(int) {
  g.resume = 1;
  Wake();
}

void OnResize(int) {
  g.resize = 1;
  Wake();
}

void Take(int sig, void (*handler)(int)) {
  sigaction(sig, nullptr, &g.previous[g.count]);
  g.signals[g.count++] = sig;
  Handle(sig, handler);
}

}  // namespace

bool Install(int ttyFd, const termios& cooked, std::string_view leave) {
  if (g.installed || leave.size() > sizeof g.leave) return false;
  if (pipe2(g.wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  g.fd = ttyFd;
  g.cooked = cooked;
  std::memcpy(g.leave, leave.data(), leave.size());
  g.leaveLen = leave.size();
  g.halt = 0;
  g.resize = 0;
  g.resume = 0;
  g.count = 0;
  g.installed = 1;
  if (!g.atExitRegistered) {
    // A path that calls exit() without giving the terminal back still leaves it usable.
    std::atexit([] { EmergencyRestore(); });
    g.atExitRegistered = true;
  }
  for (int sig : kHaltSignals) Take(sig, OnHalt);
  for (int sig : kCrashSignals) Take(sig, OnCrash);
  Take(SIGTSTP, OnStop);
  Take(SIGCONT, OnContinue);
  Take(SIGWINCH, OnResize);
  return true;
}

bool SetLeave(std::string_view leave) {
  if (!g.installed || leave.size() > sizeof g.leave) return false;
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  std::memcpy(g.leave, leave.data(), leave.size());
  g.leaveLen = leave.size();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return true;
}

void Uninstall() {
  if (!g.installed) return;
  for (int i = 0; i < g.count; ++i) sigaction(g.signals[i], &g.previous[i], nullptr);
  g.count = 0;
  g.installed = 0;
  close(g.wake[0]);
  close(g.wake[1]);
  g.wake[0] = g.wake[1] = -1;
  g.fd = -1;
}

int WakeFd() { return g.installed ? g.wake[0] : -1; }

void DrainWake() {
  char buf[64];
  while (g.installed && read(g.wake[0], buf, sizeof buf) > 0) {
  }
}

int TakeHalt() {
  const int sig = g.halt;
  g.halt = 0;
  return sig;
}

bool TakeResize() {
  const bool r = g.resize != 0;
  g.resize = 0;
  return r;
}

bool TakeResume() {
  const bool r = g.resume != 0;
  g.resume = 0;
  return r;
}

}  // namespace qn::terminal_signals

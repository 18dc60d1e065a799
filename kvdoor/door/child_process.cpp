#include "child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "dosfs/fd.h"

namespace qn::door {

Started StartProgram(const std::vector<std::string>& argv, int in, int out, int err) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The exec's failure comes back through a pipe that a successful exec closes.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return {-1, errno};
  dosfs::Fd reading(report[0]), writing(report[1]);
  const pid_t pid = ::fork();
  if (pid < 0) return {-1, errno};
  if (pid == 0) {
    const int wanted[3] = {in, out, err};
    for (int fd = 0; fd < 3; ++fd) {
      if (wanted[fd] >= 0 && wanted[fd] != fd && ::dup2(wanted[fd], fd) < 0) ::_exit(127);
    }
    // The door ignores a closed pipe to the caller; the game must see it as usual.
    for (const int signal : {SIGPIPE, SIGHUP, SIGTERM, SIGINT}) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvp(args[0], args.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t n = ::write(writing.get(), &error, sizeof error);
    ::_exit(127);
  }
  writing.Reset();
  int error = 0;
  ssize_t n;
  while ((n = ::read(reading.get(), &error, sizeof error)) < 0 && errno == EINTR) {
  }
  if (n == static_cast<ssize_t>(sizeof error)) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return {-1, error};
  }
  return {pid, 0};
}

std::optional<int> WaitFor(pid_t pid, std::chrono::steady_clock::time_point deadline, const std::atomic<bool>& stop) {
  // A short poll: the door has one child to watch, and a signal handler that only sets
  // `stop` cannot safely wake a blocking wait.
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) return status;
    if (ended < 0 && errno != EINTR) return 0;  // not our child any more: nothing to wait for
    if (stop.load() || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

int EndProgram(pid_t pid, const std::function<void(int signal)>& step) {
  const std::atomic<bool> never{false};
  for (const EndingStep& s : kEndingSteps) {
    step(s.signal);
    ::kill(pid, s.signal);
    const auto deadline = s.grace.count() > 0 ? std::chrono::steady_clock::now() + s.grace
                                              : std::chrono::steady_clock::time_point::max();
    if (const std::optional<int> status = WaitFor(pid, deadline, never)) return *status;
  }
  return 0;
}

int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

}  // namespace qn::door

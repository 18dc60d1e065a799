#include "child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "dosfs/fd.h"

namespace qn::door {
namespace {

// The steps of ending a program that did not end by itself: a hang-up, as a caller's
// leaving gives it, then a request to end, then the end.
struct EndingStep {
  int signal;
  const char* name;
  std::chrono::seconds grace;  // how long the program has to end after it
};
constexpr EndingStep kEndingSteps[] = {{SIGHUP, "SIGHUP", std::chrono::seconds(10)},
                                       {SIGTERM, "SIGTERM", std::chrono::seconds(5)},
                                       {SIGKILL, "SIGKILL", std::chrono::seconds(0)}};

pid_t Pid(const Started& program) { return static_cast<pid_t>(program.process); }

// An exit code for the wait status: the program's own, or 128 + the signal that ended it.
int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

int WaitToTheEnd(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return ExitCode(status);
}

}  // namespace

Started StartProgram(const std::vector<std::string>& argv, int in, int out, int err) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The exec's failure comes back through a pipe that a successful exec closes.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return {.error = errno};
  dosfs::Fd reading(report[0]), writing(report[1]);
  const pid_t pid = ::fork();
  if (pid < 0) return {.error = errno};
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
    return {.error = error};
  }
  return {.process = pid};
}

std::optional<int> WaitFor(Started& program, std::chrono::steady_clock::time_point deadline,
                           const std::atomic<bool>& stop) {
  // A short poll: the door has one child to watch, and a signal handler that only sets
  // `stop` cannot safely wake a blocking wait.
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(Pid(program), &status, WNOHANG);
    if (ended == Pid(program)) return ExitCode(status);
    if (ended < 0 && errno != EINTR) return 0;  // not our child any more: nothing to wait for
    if (stop.load() || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

int EndProgram(Started& program, const std::function<void(const std::string& step)>& step) {
  const std::atomic<bool> never{false};
  for (const EndingStep& s : kEndingSteps) {
    step(std::string("sent ") + s.name + " to the game");
    ::kill(Pid(program), s.signal);
    const auto deadline = s.grace.count() > 0 ? std::chrono::steady_clock::now() + s.grace
                                              : std::chrono::steady_clock::time_point::max();
    if (const std::optional<int> code = WaitFor(program, deadline, never)) return *code;
  }
  return 0;
}

Captured RunCapturing(const std::vector<std::string>& argv) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return Failed(errno);
  dosfs::Fd reading(pipe[0]), writing(pipe[1]);
  dosfs::Fd nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const Started run = StartProgram(argv, nothing.get(), writing.get(), writing.get());
  writing.Reset();
  if (!run.running()) return Failed(run.error);
  Captured captured;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(reading.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    captured.output.append(buffer, static_cast<std::size_t>(n));
  }
  captured.exitCode = WaitToTheEnd(static_cast<pid_t>(run.process));
  return captured;
}

std::string KvdoorBeside(const std::string& self) {
  const std::size_t slash = self.find_last_of('/');
  if (slash == std::string::npos) return "";
  const std::string beside = self.substr(0, slash + 1) + "kvdoor";
  return ::access(beside.c_str(), X_OK) == 0 ? beside : "";
}

}  // namespace qn::door

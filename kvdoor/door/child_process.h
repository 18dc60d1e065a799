// The programs the door starts: KVDOOR, then the game, which it waits for rather than
// becoming it, so that it can end a game that outlives its caller.
#pragma once

#include <sys/types.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qn::door {

struct Started {
  pid_t pid = -1;
  int error = 0;  // errno of a program that could not be started (ENOENT: no such command)
};

// Starts `argv` (argv[0] searched on PATH when it has no slash) with standard input,
// output and error on `in`, `out` and `err` (-1 keeps the door's). Signals the door
// ignores or catches are as usual in the program.
Started StartProgram(const std::vector<std::string>& argv, int in = -1, int out = -1, int err = -1);

// Waits for `pid` to end and gives its wait status; nothing once `deadline` has passed
// or `stop` is set first.
std::optional<int> WaitFor(pid_t pid, std::chrono::steady_clock::time_point deadline,
                           const std::atomic<bool>& stop);

// The steps of ending a program that did not end by itself: a hang-up, as a caller's
// leaving gives it, then a request to end, then the end.
struct EndingStep {
  int signal;
  std::chrono::seconds grace;  // how long the program has to end after it
};
inline constexpr EndingStep kEndingSteps[] = {{SIGHUP, std::chrono::seconds(10)},
                                              {SIGTERM, std::chrono::seconds(5)},
                                              {SIGKILL, std::chrono::seconds(0)}};

// Ends `pid` by those steps, telling `step` of each signal sent, and gives its wait
// status once it has ended.
int EndProgram(pid_t pid, const std::function<void(int signal)>& step);

// An exit code for the wait status: the program's own, or 128 + the signal that ended it.
int ExitCode(int status);

}  // namespace qn::door

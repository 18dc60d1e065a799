// The programs the door starts: KVDOOR, then the game, which it waits for rather than
// becoming it, so that it can end a game that outlives its caller.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qn::door {

// A program the door started. Unix: `process` is its process id. Windows: `process` is
// its process handle and `job` the job object that holds it and every program it starts,
// so that the game and an emulator it started end together.
struct Started {
  std::intptr_t process = -1;
  std::intptr_t job = -1;
  int error = 0;  // errno of a program that could not be started (ENOENT: no such command)
  bool running() const { return process != -1; }
};

// Starts `argv` (argv[0] searched on PATH when it has no folder) with standard input,
// output and error on the descriptors `in`, `out` and `err` (-1 keeps the door's).
// Signals the door ignores or catches are as usual in the program; what the door was
// given to pass on (a BBS's socket, the game lock) reaches it.
Started StartProgram(const std::vector<std::string>& argv, int in = -1, int out = -1, int err = -1);

// Waits for `program` to end and gives its exit code; nothing once `deadline` has passed
// or `stop` is set first. Once it has given the code, the program's handles are let go.
std::optional<int> WaitFor(Started& program, std::chrono::steady_clock::time_point deadline,
                           const std::atomic<bool>& stop);

// Ends `program`, which did not end by itself, step by step: first as a caller's leaving
// would (Unix: SIGHUP, then SIGTERM), then for good (SIGKILL; Windows: the whole job).
// `step` hears each step as the sysop's log says it ("sent SIGHUP to the game"). Gives
// the exit code once the program has ended.
int EndProgram(Started& program, const std::function<void(const std::string& step)>& step);

// A program run to its end with nothing on its standard input and its output and errors
// gathered (KVDOOR's run).
struct Captured {
  int error = 0;  // as Started::error: the program could not be started
  int exitCode = 0;
  std::string output;
};
inline Captured Failed(int error) {
  Captured failed;
  failed.error = error;
  return failed;
}
Captured RunCapturing(const std::vector<std::string>& argv);

// KVDOOR beside the door program, whose own path is `self`: its path when it is there,
// else "".
std::string KvdoorBeside(const std::string& self);

}  // namespace qn::door

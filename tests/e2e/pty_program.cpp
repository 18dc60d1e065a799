/*
 * Runs a program under a pseudo-terminal of 80 columns by 25 rows and gathers everything it writes
 * into output_. ReadSome does one bounded read. ReadUntil, ReadUntilQuiet and Wait loop over it,
 * each with its own rule for when to stop, while Send writes keystrokes to the same master side.
 * Wait reaps the child and clears pid_, so the destructor kills only a program still running.
 */
#include "pty_program.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qn::e2e {

PtyProgram::PtyProgram(const std::string& program, const std::vector<std::string>& env,
                       const std::vector<std::string>& args) {
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // In the child, 126 stands for an unusable directory and 127 for a failed exec, as a shell
    // reports them, which keeps both apart from the program's own exit codes.
    if (chdir(dir_.c_str()) != 0) _exit(126);
    for (const std::string& e : env) {
      const auto eq = e.find('=');
      // An entry without '=' removes that variable: "TERM" unsets it, while "TERM=xterm" sets it.
      if (eq == std::string::npos) {
        unsetenv(e.c_str());
      } else {
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
    }
    // argv[0] is the program path itself; the args follow, and the list ends with nullptr as execv
    // requires.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
}

PtyProgram::~PtyProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool PtyProgram::ReadSome(int timeoutMs) {
  pollfd p{master_, POLLIN, 0};
  // A timeout, or a poll error, counts as "nothing yet" rather than as the end of the output.
  if (poll(&p, 1, timeoutMs) <= 0) return true;
  char buf[4096];
  const ssize_t n = read(master_, buf, sizeof buf);
  if (n <= 0) return n < 0 && errno == EINTR;  // EIO once the program has closed the terminal
  output_.append(buf, static_cast<std::size_t>(n));
  return true;
}

// Reads in slices of at most 50 ms so that the deadline is checked often; on a timeout or the end
// of the output, it returns done's verdict on what did arrive.
bool PtyProgram::ReadUntil(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done(output_)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ReadSome(static_cast<int>(std::min<long>(left.count(), 50)))) return done(output_);
  }
  return true;
}

// Stops once a whole `quiet` period brings no new bytes or the output has ended; with zero, it
// only drains what is already buffered.
void PtyProgram::ReadUntilQuiet(std::chrono::milliseconds quiet) {
  for (;;) {
    const std::size_t before = output_.size();
    if (!ReadSome(static_cast<int>(quiet.count())) || output_.size() == before) return;
  }
}

void PtyProgram::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take only part of the bytes, so the loop sends the rest.
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n <= 0) throw std::runtime_error("cannot write to the terminal");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

int PtyProgram::Wait() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Clearing pid_ keeps the destructor from killing or waiting on a process already reaped;
      // the status returned is the raw one from waitpid.
      pid_ = -1;
      ReadUntilQuiet(std::chrono::milliseconds(0));  // what it wrote last
      return status;
    }
    // Keep reading, so the program never blocks on a full terminal; once the output has
    // ended, only the exit is still to come.
    if (!ReadSome(50)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;  // still running: the destructor ends it
}

}  // namespace qn::e2e

// The real program in a pseudo-terminal of its own, seen from the terminal's side: every
// byte it writes is kept, so a test can read the screen in any character set.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "temp_dir.h"

namespace qn::e2e {

class PtyProgram {
 public:
  // Starts `program` with `args` in a fresh temporary directory on an 80x25 terminal.
  // `env` holds "NAME=value" to set and "NAME" to unset, applied after the tests' own
  // environment.
  PtyProgram(const std::string& program, const std::vector<std::string>& env,
             const std::vector<std::string>& args = {});
  ~PtyProgram();

  // Reads output until `done(all output so far)` holds; false on timeout or end of output.
  bool ReadUntil(const std::function<bool(const std::string&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Reads until nothing more arrives for `quiet`.
  void ReadUntilQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(150));
  void Send(std::string_view bytes);
  // Reads the rest of the output and waits for the program to end; its wait status.
  int Wait();

  const std::string& output() const { return output_; }
  const std::string& dir() const { return dir_; }

 private:
  bool ReadSome(int timeoutMs);  // false at end of output
  pid_t pid_ = -1;
  int master_ = -1;
  testing_support::TempDir folder_{"qn-pty", "/tmp"};  // the program's working folder
  std::string dir_ = folder_.path().string();
  std::string output_;
};

}  // namespace qn::e2e

// Runs the real qnutils program with arguments in a game directory of its own.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <sys/types.h>
#include <string>
#include <vector>

#include "game_files.h"
#include "temp_dir.h"

namespace qn::cli_test {

using expected::Bytes;

struct Result {
  int exitCode = -1;  // -1 when the program did not end normally
  std::string out;
  std::string err;
};

// The whole of a file; empty when it cannot be read.
std::string Slurp(const std::filesystem::path& p);

class GameDir {
 public:
  GameDir();

  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& name, const Bytes& bytes) const;
  Bytes Read(const std::string& name) const;
  // Every file of the game with its bytes. The backups and the change log, which every
  // change adds to, are left out here and checked by their own tests.
  std::map<std::string, Bytes> Files() const;

  // `qnutils ARGS` with -C pointing here, run from another folder, the clock stopped at
  // the tests' fixed date and time (1 March 1996, 06:00:00). Runs at the same time each
  // give their output a name of their own. With `addressSpace`, the program may map no
  // more than that many bytes (RLIMIT_AS).
  Result Run(const std::vector<std::string>& args, const std::string& outputName = "",
             std::optional<std::size_t> addressSpace = std::nullopt) const;
  // The same run, started and left running; Finish waits for it.
  pid_t Start(const std::vector<std::string>& args, const std::string& outputName = "") const;
  Result Finish(pid_t pid, const std::string& outputName = "") const;
  // What a run started with `outputName` has written to standard error so far.
  std::string ErrorsSoFar(const std::string& outputName = "") const;

 private:
  std::vector<std::string> Argv(const std::vector<std::string>& args) const;

  qn::testing_support::TempDir dir_{"qn-cli"};  // holds the game directory and the captured output
  std::filesystem::path root_ = dir_.path();
  std::filesystem::path path_;
};

}  // namespace qn::cli_test

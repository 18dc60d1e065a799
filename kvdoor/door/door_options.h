// The door program's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qn::door {

inline constexpr const char* kProgram = "kvdoor-door";

struct DoorOptions {
  std::string game = ".";                 // -C
  int waitSeconds = 0;                    // -w: how long a caller waits for the game
  std::string logFile;                    // -l: "" = the system log, else KVDOOR.LOG
  bool verbose = false;                   // -v: KVDOOR's output shown to the caller too
  std::string node;                       // -n: the node, for the lock's note and the log
  std::optional<int> limitMinutes;        // -t: the sysop's limit on one game
  int marginSeconds = 300;                // -m: how long past its time a game may run
  std::string setup;                      // SETUP-FILE
  std::vector<std::string> command;       // COMMAND [ARGUMENT...]
};

struct ParsedOptions {
  enum class Outcome { Run, Help, Usage } outcome = Outcome::Run;
  DoorOptions options;
  std::string error;  // Usage: what was wrong, "" for a plain usage line
};

// Options come before SETUP-FILE; everything from COMMAND on is the game's.
ParsedOptions ParseDoorOptions(const std::vector<std::string>& args);

std::string UsageLine();
std::string HelpText();

// --help and a wrong command line answered: the help on standard output, or the error and
// the usage line on standard error, and the exit code; nothing when the door is to run.
std::optional<int> Answered(const ParsedOptions& parsed);

}  // namespace qn::door

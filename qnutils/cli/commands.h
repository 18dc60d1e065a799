// What every subcommand gets, and the subcommands themselves.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "platform/clock.h"

namespace qn {

struct Command {
  std::string name;               // "reset", "settings", ...
  std::vector<std::string> args;  // the arguments after the common options were taken out
  std::filesystem::path dir;      // the game directory (-C), the current one by default
  std::ostream& out;
  std::ostream& err;
  ClockSource clock;
  bool outIsTerminal = false;  // see CommandOutput

  // A usage error: the message and where to read more, exit code 2.
  int Usage(std::string_view message) const;
  // A failure: one message, exit code 1.
  int Fail(std::string_view message) const;
};

int ResetCommand(Command& c);
int SettingsCommand(Command& c);
int SetCommand(Command& c);
int CheckCommand(Command& c);
int EmpiresCommand(Command& c);
int BulletinCommand(Command& c);

}  // namespace qn

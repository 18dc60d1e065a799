/*
 * Turns the door program's argument list into DoorOptions, and answers --help or a wrong command
 * line before the door runs. ParseDoorOptions reads getopts-style option letters until "--", a
 * lone "-" or the first word not starting with '-'. It then takes that word as SETUP-FILE and the
 * rest as the game command. It prints nothing and returns a Run, Help or Usage outcome. Answered
 * then prints for Help or Usage and gives the exit code, so the door runs only when Answered gives
 * nothing.
 */
#include "door_options.h"

#include <charconv>
#include <cstdio>

#include "door_run.h"
#include "messages.h"

namespace qn::door {
namespace {

// Whole non-negative numbers only, as the script's getopts case took them: a typo in a
// BBS's door entry must stop the door, not become 0.
bool WholeNumber(const std::string& text, int& value) {
  // More than 9 digits are refused, so every accepted value fits in an int and from_chars cannot
  // overflow: 999999999 is taken, 1234567890 is not.
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // Only digits reach here, so the whole text parses and the result needs no check: "007" gives 7.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return true;
}

}  // namespace

std::string UsageLine() {
  return std::string("usage: ") + kProgram +
         " [-C GAME-DIRECTORY] [-w SECONDS] [-l LOG-FILE] [-n NODE] [-t MINUTES] [-m SECONDS] [-v]"
         " SETUP-FILE COMMAND [ARGUMENT...]";
}

std::string HelpText() {
  return UsageLine() +
         "\n"
         "Lets one caller at a time into the game: takes the game lock, runs kvdoor -f SETUP-FILE,\n"
         "then starts COMMAND, the game, and waits for it, ending it once the caller's time is up.\n"
         "  -C DIR      the game directory (default: the current directory)\n"
         "  -w SECONDS  how long a caller waits for the game to be free (default 0: not at all)\n"
         "  -l FILE     the sysop's log (default: the system log, else KVDOOR.LOG in the game\n"
         "              directory)\n"
         "  -n NODE     the caller's node, for the log and for whoever finds the game in use\n"
         "  -t MINUTES  the longest a game may last, whatever time the drop file gives\n"
         "  -m SECONDS  how long past its time a game may run before it is ended (default 300)\n"
         "  -v          KVDOOR's output is shown to the caller too (for trying a door entry by hand)\n"
         "  --help      this text\n"
         "Exit status: the game's own once it ran; 75 when another caller or the sysop is in the\n"
         "game; 1 when the game could not be started; 2 for a wrong command line.\n";
}

ParsedOptions ParseDoorOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  DoorOptions& o = parsed.options;
  // Returns a copy of `parsed` marked Usage, carrying whatever options were read before the error.
  const auto usage = [&](std::string error) {
    parsed.outcome = ParsedOptions::Outcome::Usage;
    parsed.error = std::move(error);
    return parsed;
  };
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Whatever follows "--" is SETUP-FILE, even a word starting with '-'.
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--help") {
      parsed.outcome = ParsedOptions::Outcome::Help;
      return parsed;
    }
    // A lone "-" or a plain word ends the options and becomes SETUP-FILE.
    if (arg.size() < 2 || arg[0] != '-') break;
    // Letters may be grouped (-vw 5, -w5) as getopts allowed.
    for (std::size_t at = 1; at < arg.size(); ++at) {
      const char letter = arg[at];
      if (letter == 'h') {
        parsed.outcome = ParsedOptions::Outcome::Help;
        return parsed;
      }
      if (letter == 'v') {
        o.verbose = true;
        continue;
      }
      // The six letters left here all need a value.
      if (std::string("Cwlntm").find(letter) == std::string::npos) {
        return usage(std::string("unknown option -") + letter);
      }
      std::string value;
      // The value is the rest of this word (-w5 gives "5"), else the whole next argument, even one
      // starting with '-'.
      if (at + 1 < arg.size()) {
        value = arg.substr(at + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return usage(std::string("-") + letter + " needs a value");
      }
      int number = 0;
      switch (letter) {
        case 'C': o.game = value; break;
        case 'l': o.logFile = value; break;
        case 'n': o.node = value; break;
        case 'w':
          if (!WholeNumber(value, o.waitSeconds)) return usage("-w takes whole seconds, not \"" + value + "\"");
          break;
        case 't':
          // limitMinutes is set only when -t is given; without it the caller's time alone bounds
          // the game.
          if (!WholeNumber(value, number)) return usage("-t takes whole minutes, not \"" + value + "\"");
          o.limitMinutes = number;
          break;
        case 'm':
          if (!WholeNumber(value, o.marginSeconds)) return usage("-m takes whole seconds, not \"" + value + "\"");
          break;
      }
      // A letter that took a value ends the word: in -vw5, v is set, w takes "5" and no further
      // letters are read.
      break;
    }
  }
  // i never passes args.size(), so this cannot underflow. An empty error means Answered prints the
  // usage line alone, as when SETUP-FILE or COMMAND is missing.
  if (args.size() - i < 2) return usage("");
  o.setup = args[i];
  o.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  return parsed;
}

// Help goes to standard output with code 0; Usage goes to standard error with kUsageCode.
std::optional<int> Answered(const ParsedOptions& parsed) {
  if (parsed.outcome == ParsedOptions::Outcome::Help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (parsed.outcome == ParsedOptions::Outcome::Usage) {
    if (!parsed.error.empty()) std::fprintf(stderr, "%s: %s\n", kProgram, kvdoor::Shown(parsed.error).c_str());
    std::fprintf(stderr, "%s\n", UsageLine().c_str());
    return kUsageCode;
  }
  return std::nullopt;
}

}  // namespace qn::door

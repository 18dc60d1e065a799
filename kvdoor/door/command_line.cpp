#include "command_line.h"

namespace qn::door {

std::string QuotedArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each one is doubled, and the quote
    // itself escaped.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // Before the closing quote, too.
  quoted.append(backslashes * 2, '\\');
  return quoted + '"';
}

std::string CommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i > 0) {
      line += ' ' + QuotedArgument(argv[i]);
    } else if (argv[0].empty() || argv[0].find_first_of(" \t") != std::string::npos) {
      line += '"' + argv[0] + '"';
    } else {
      line += argv[0];
    }
  }
  return line;
}

}  // namespace qn::door

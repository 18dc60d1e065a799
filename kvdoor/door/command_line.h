// One command line out of separate arguments, as Windows starts a program: CreateProcessW
// takes a single string, and each program splits it again by the rules of the C run-time
// (CommandLineToArgvW's). Here so that the Unix build's tests check it too.
#pragma once

#include <string>
#include <vector>

namespace qn::door {

// `argument` as the C run-time reads it back whole: as it is when it has no blank or
// quote, else in quotes, with a quote and the backslashes before a quote doubled as
// those rules undo.
std::string QuotedArgument(const std::string& argument);

// The arguments quoted and joined by spaces. The first, the program's name, is read by
// other rules (up to the next blank or closing quote; no escapes), so it is only put in
// quotes when it has a blank.
std::string CommandLine(const std::vector<std::string>& argv);

}  // namespace qn::door

// KEY=VALUE changes to the names record from the command line, checked as the editors
// check what is typed: settings from 1 to their limit, names cut to their capacity.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/names_record.h"

namespace qn {

struct Setting;
struct EditableName;

struct Assignment {
  const Setting* setting = nullptr;  // one of the two
  const EditableName* name = nullptr;
  int32_t number = 0;
  std::string text;  // CP437
};

// Parses one KEY=VALUE. On a bad one, `error` says why and the result is empty.
std::optional<Assignment> ParseAssignment(std::string_view text, std::string& error);

// Makes the change in the record (a name is cut to its field's capacity).
void Apply(const Assignment& a, NamesRecord& names);

// The keys, with the range of each setting and the capacity of each name, for --help.
void DescribeKeys(std::ostream& out);

// Every key, in the order `qnutils settings` prints them, with the record's value
// (names as UTF-8); the transport name, which no editor changes, comes last.
std::vector<std::pair<std::string, std::string>> SettingsLines(const NamesRecord& names);

}  // namespace qn

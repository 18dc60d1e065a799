// The values of an empire that the edit menu offers one at a time (its items 2 to 14),
// in the order of the menu and of the empire display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/empire_record.h"
#include "data/names_record.h"
#include "app/app.h"

namespace qn {

// A name, a long number, or one of the 16-bit numbers (turns, attacks, tax rate).
using EmpireField = std::variant<TextField, Field<int32_t>, Field<int16_t>>;

struct ValueItem {
  std::string menuText;  // in the edit menu
  std::string label;     // in the empire display, before the value
  std::string prompt;    // before the current value and "]: "
  std::string notice;    // the item the edit notice names
  EmpireField field;
  bool percent = false;   // only 0..100 is stored
  std::string_view unit;  // after the value in the display
  std::string_view key;   // the word scripts name it by
};

// The 13 items; the covert agents go by the covert agent name of the names record.
std::vector<ValueItem> ValueItems(const NamesRecord& names);

// The value as the display and the prompt show it: the text, or the number in decimal.
std::string ValueText(const EmpireRecord& empire, const EmpireField& field);

// Prompts in the active window, reads a line and stores it when it suits the field, then
// posts the item's edit notice whatever was typed.
void RunValueItem(App& app, EmpireRecord& empire, const ValueItem& item);

}  // namespace qn

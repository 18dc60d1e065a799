/*
 * Defines the 13 editable empire values and how one of them is edited. Each ValueItem pairs its
 * display, prompt and notice texts with an EmpireField variant. ValueText and RunValueItem
 * dispatch on that variant with std::visit, so the field's type picks which StoreLine overload
 * runs. RunValueItem reads the old text, tries to store the typed line, then passes the old and
 * new text to NoteEdit. NoteEdit posts the notice and, only when the two differ, a change-log
 * line.
 */
#include "empire/value_items.h"

#include <optional>

#include "data/change_log.h"
#include "empire/notices.h"
#include "ui/line_input.h"
#include "ui/number_input.h"

namespace qn {

namespace {

using E = EmpireRecord;

// Both bounds are inclusive: 0 and 100 pass, while -1 and 101 are rejected.
bool IsPercent(int32_t value) { return value >= 0 && value <= 100; }

// A name: any line but an empty one, cut to the field.
void StoreLine(EmpireRecord& empire, TextField field, const std::string& line, bool) {
  // The percent flag has no meaning for text and is ignored. With a capacity of 20, a 25-character
  // line keeps its first 20.
  if (!line.empty()) empire.Set(field, line.substr(0, field.capacity));
}

void StoreLine(EmpireRecord& empire, Field<int32_t> field, const std::string& line, bool percent) {
  const std::optional<int32_t> n = NumberInput(line);
  // A number is stored only when it parses and, for percent items, lies in 0..100; otherwise the
  // field keeps its value and nothing is reported.
  if (n && (!percent || IsPercent(*n))) empire.Set(field, *n);
}

// The game keeps turns and attacks left as 16-bit numbers: a larger number keeps its
// low 16 bits (70000 is stored as 4464).
void StoreLine(EmpireRecord& empire, Field<int16_t> field, const std::string& line, bool percent) {
  const std::optional<int32_t> n = NumberInput(line);
  // The percent check runs on the full 32-bit number, before it is cut to 16 bits.
  if (n && (!percent || IsPercent(*n))) empire.Set(field, static_cast<int16_t>(*n));
}

}  // namespace

std::vector<ValueItem> ValueItems(const NamesRecord& names) {
  // Read once per call, and the covert item's four texts are built from it; a later rename shows
  // only after ValueItems runs again.
  const std::string covert = names.Get(NamesRecord::kCovertAgentName);
  constexpr bool kAny = false, kPercent = true;
  // This order fixes menu items 2 to 14 and display rows 1 to 13; EditEmpire indexes the vector by
  // item number minus 2.
  return {
      {"UserName", "UserName: ", "Set New UserName [Default = ", "UserName", E::kUserName, kAny, "", "user_name"},
      {"Name", "Name: ", "Set New Empire Name [Default = ", "Empire Name", E::kEmpireName, kAny, "", "empire_name"},
      {"Score", "Score: ", "Set New Score [Default = ", "Score", E::kScore, kAny, "", "score"},
      {"Turns", "Turns: ", "Set New # of Turns Today [Default = ", "# of Turns", E::kTurnsLeft, kAny, "", "turns"},
      {"Population", "Population: ", "Set New Population in Millions [Default = ", "Population", E::kPopulation,
       kAny, " Million", "population"},
      {"Tax Rate", "Tax Rate: ", "Set New Tax Rate [Default = ", "Tax Rate", E::kTaxRate, kPercent, "", "tax_rate"},
      {"Credits", "Credits: ", "Set New Credits [Default = ", "Credits", E::kCredits, kAny, "", "credits"},
      {"Bank Credits", "Bank Credits: ", "Set New Bank Credits [Default = ", "Bank Credits", E::kBankCredits, kAny,
       "", "bank_credits"},
      {"Food", "Food: ", "Set New Food Level [Default = ", "Food Stores", E::kFood, kAny, "", "food"},
      {"Attacks Left Today", "Attacks Left: ", "Set New # of Attacks Left Today [Default = ", "# of Attacks",
       E::kAttacksLeft, kAny, "", "attacks_left"},
      {covert, covert + ": ", "Set New # of " + covert + " [Default = ", covert, E::kCovertAgents, kAny, "",
       "covert_agents"},
      // "%%" is shown as it stands.
      {"Command Base", "CommandBase: ", "Set New CommandBase %% [Default = ", "Command Base", E::kCommandBase,
       kPercent, "", "command_base"},
      {"Total Turns Played", "Total Turns: ", "Set New Total Turns [Default = ", "Total Turns Played",
       E::kTotalTurns, kPercent, "", "total_turns"},
  };
}

std::string ValueText(const EmpireRecord& empire, const EmpireField& field) {
  return std::visit(
      [&](const auto& f) -> std::string {
        // Text fields give the stored string. Both number types print in decimal, so a tax rate of
        // 15 shows as "15".
        if constexpr (std::is_same_v<std::decay_t<decltype(f)>, TextField>) {
          return empire.Get(f);
        } else {
          return std::to_string(empire.Get(f));
        }
      },
      field);
}

void RunValueItem(App& app, EmpireRecord& empire, const ValueItem& item) {
  Console& con = app.m.console;
  // The prompt may hold the covert agents' name, the default is the value itself.
  con.WriteGlyphs(item.prompt);
  // The default shown in brackets is the current value, read before any input.
  con.WriteGlyphs(ValueText(empire, item.field));
  con.Write("]: ");
  const std::string line = LineInput(con);
  // Taken after input but before storing, so old is the same value the prompt showed.
  const std::string old = ValueText(empire, item.field);
  std::visit([&](const auto& f) { StoreLine(empire, f, line, item.percent); }, item.field);
  // A notice in every case: also for an empty, invalid or unchanged value.
  const bool isName = std::holds_alternative<TextField>(item.field);
  // Only names go through LoggedName for the log; numbers are logged as plain decimal text.
  const auto shown = [&](const std::string& v) { return isName ? LoggedName(v) : v; };
  NoteEdit(app.game, empire, item.notice, item.key, shown(old), shown(ValueText(empire, item.field)));
}

}  // namespace qn

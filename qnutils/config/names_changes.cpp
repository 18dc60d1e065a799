/*
 * Builds the change-log lines for a save by comparing two names records: each of the seven
 * settings, then each of the sixteen names, in table order, with one line per field that differs.
 */
#include "config/names_changes.h"

#include "config/names_table.h"
#include "config/settings_table.h"
#include "data/change_log.h"

namespace qn {

std::vector<std::string> NamesChanges(const NamesRecord& before, const NamesRecord& after) {
  std::vector<std::string> changes;
  for (const Setting& s : kSettings) {
    if (s.Get(before) != s.Get(after))
      changes.push_back(ChangeText(s.key, std::to_string(s.Get(before)), std::to_string(s.Get(after))));
  }
  for (const EditableName& n : kNames) {
    if (before.Get(n.field) != after.Get(n.field))
      changes.push_back(ChangeText(n.key, LoggedName(before.Get(n.field)), LoggedName(after.Get(n.field))));
  }
  return changes;
}

}  // namespace qn

// The edit screen of one empire: its values, the menu of what can be changed, and the
// military, territory and deletion items.
#pragma once

#include "data/empire_record.h"
#include "app/app.h"

namespace qn {

// The values stand from this column of the values window, after their labels.
inline constexpr int kEmpireValueColumn = 25;

// Edits the empire (the current empire) until "Done" or Escape. Every change goes into
// the empire table in memory; the notices and the blanking of a deleted player's
// reports reach their files at once.
void EditEmpire(App& app, EmpireRecord& empire);

}  // namespace qn

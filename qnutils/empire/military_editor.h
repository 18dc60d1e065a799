// The five force counts and the six territory counts of an empire, each shown under the
// game's own name for it from the names record.
#pragma once

#include "data/empire_record.h"
#include "app/app.h"

namespace qn {

// The counts stand from this column of the values window, after the names.
inline constexpr int kCountColumn = 20;

// Both change the empire in memory and post a "Military Power" or "Territory" notice
// for every row item chosen. There is no range check on any count.
void RunMilitaryEditor(App& app, EmpireRecord& empire);
void RunTerritoryEditor(App& app, EmpireRecord& empire);

}  // namespace qn

// The five force counts and the six territory counts of an empire, each going by the
// game's own name for it from the names record.
#pragma once

#include <array>
#include <string_view>

#include "data/empire_record.h"
#include "data/names_record.h"

namespace qn {

struct CountRow {
  TextField name;        // in the names record
  Field<int32_t> count;  // in the empire record
  std::string_view key;  // the word scripts name it by
};

// Not in the record's order: weak, offensive, defensive, strong, transports.
inline const std::array<CountRow, 5> kMilitaryRows = {{
    {NamesRecord::kWeakForceName, EmpireRecord::kWeakForces, "weak_forces"},
    {NamesRecord::kOffensiveForceName, EmpireRecord::kOffensiveForces, "offensive_forces"},
    {NamesRecord::kDefensiveForceName, EmpireRecord::kDefensiveForces, "defensive_forces"},
    {NamesRecord::kStrongForceName, EmpireRecord::kStrongForces, "strong_forces"},
    {NamesRecord::kTransportName, EmpireRecord::kTransports, "transports"},
}};

// Territory letters 'A' to 'F' in turn.
inline const std::array<CountRow, 6> kTerritoryRows = {{
    {NamesRecord::TerritoryName('A'), EmpireRecord::Territory('A'), "money_territory_1"},
    {NamesRecord::TerritoryName('B'), EmpireRecord::Territory('B'), "money_territory_2"},
    {NamesRecord::TerritoryName('C'), EmpireRecord::Territory('C'), "money_territory_3"},
    {NamesRecord::TerritoryName('D'), EmpireRecord::Territory('D'), "industrial_territory"},
    {NamesRecord::TerritoryName('E'), EmpireRecord::Territory('E'), "urban_territory"},
    {NamesRecord::TerritoryName('F'), EmpireRecord::Territory('F'), "food_territory"},
}};

}  // namespace qn

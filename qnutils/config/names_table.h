// The sixteen names of the game's vocabulary that the names editor offers, with their
// display lines, menu items and prompts. The command line changes them the same way.
#pragma once

#include <array>
#include <string_view>

#include "data/names_record.h"

namespace qn {

// One editable name: its line in the display (labels are 20 characters, so the names
// line up in column 21), its menu item and its prompt. Typed text is cut to the
// field's capacity.
struct EditableName {
  TextField field;
  std::string_view label;
  std::string_view item;
  std::string_view prompt;
  std::string_view key;  // the word scripts name it by
};

inline const std::array<EditableName, 16> kNames = {{
    {NamesRecord::kFoodMarketName, "Food Market Name  : ", "Food Market Name",
     "Set New Name of Food Market [Default = ", "food_market"},
    {NamesRecord::kBankName, "Bank Name         : ", "Bank Name", "Set New Name of Bank [Default = ", "bank"},
    {NamesRecord::kWeakForceName, "Weak Force Name   : ", "Weak Force Name",
     "Set New Weak Force Name [Default = ", "weak_force"},
    {NamesRecord::kOffensiveForceName, "Offensive Name    : ", "Offensive Force Name",
     "Set New Offensive Force Name [Default = ", "offensive_force"},
    {NamesRecord::kDefensiveForceName, "Defensive Name    : ", "Defensive Force Name",
     "Set New Defensive Force Name [Default = ", "defensive_force"},
    {NamesRecord::kStrongForceName, "Strong Force Name : ", "Strong Force Name",
     "Set New Strong Force Name [Default = ", "strong_force"},
    {NamesRecord::kCovertAgentName, "Covert Agent Name : ", "Covert Agents Name",
     "Set New Covert Agent Name [Default = ", "covert_agent"},
    {NamesRecord::kNuclearWeaponName, "Nuclear Name      : ", "Nuclear Weapon Name",
     "Set New Nuclear Weapon Name [Default = ", "nuclear_weapon"},
    {NamesRecord::kChemicalWeaponName, "Chemical Name     : ", "Chemical Weapon Name",
     "Set New Chemical Weapon Name [Default = ", "chemical_weapon"},
    {NamesRecord::kBiologicalWeaponName, "Biological Name   : ", "Biological Weapon Name",
     "Set New Biological Weapon Name [Default = ", "biological_weapon"},
    {NamesRecord::TerritoryName('A'), "Money Ter. #1 Name: ", "Money Territory #1 Name",
     "Set New Money Making Territory #1 Name [Default = ", "money_territory_1"},
    {NamesRecord::TerritoryName('B'), "Money Ter. #2 Name: ", "Money Territory #2 Name",
     "Set New Money Making Territory #2 Name [Default = ", "money_territory_2"},
    {NamesRecord::TerritoryName('C'), "Money Ter. #3 Name: ", "Money Territory #3 Name",
     "Set New Money Making Territory #3 Name [Default = ", "money_territory_3"},
    {NamesRecord::TerritoryName('D'), "Industrial Name   : ", "Industrial Territory Name",
     "Set New Industrial Territory Name [Default = ", "industrial_territory"},
    {NamesRecord::TerritoryName('E'), "Urban Name        : ", "Urban Territory Name",
     "Set New Urban Territory Name [Default = ", "urban_territory"},
    {NamesRecord::TerritoryName('F'), "Food Name         : ", "Food Territory Name",
     "Set New Food Territory Name [Default = ", "food_territory"},
}};

}  // namespace qn

/*
 * Lists the empires that have a player, ranked by score from highest to lowest, each with its
 * territory counts totalled.
 */
#include "cli/standings.h"

#include <algorithm>

#include "empire/count_rows.h"

namespace qn {

std::vector<Standing> Standings(const EmpireTable& table) {
  std::vector<Standing> list;
  for (const EmpireRecord& e : table.slots) {
    if (e.Get(EmpireRecord::kPlayerId) <= 0) continue;  // an empty slot or the computer empire
    int64_t territories = 0;
    for (const CountRow& row : kTerritoryRows) territories += e.Get(row.count);
    list.push_back({0, &e, territories});
  }
  const auto score = [](const Standing& s) { return s.empire->Get(EmpireRecord::kScore); };
  // The stable sort keeps slot order among equal scores.
  std::stable_sort(list.begin(), list.end(), [&](const Standing& a, const Standing& b) { return score(a) > score(b); });
  for (std::size_t i = 0; i < list.size(); ++i)
    list[i].rank = i > 0 && score(list[i]) == score(list[i - 1]) ? list[i - 1].rank : static_cast<int>(i + 1);
  return list;
}

std::string PrintableName(std::string name) {
  for (char& ch : name)
    if (static_cast<uint8_t>(ch) < 0x20 || ch == 0x7F) ch = ' ';
  return name;
}

}  // namespace qn

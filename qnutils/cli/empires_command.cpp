// qnutils empires [--json]: the empires in use with everything the empire editor shows
// of them, for scripts and web pages.
#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <span>
#include <variant>

#include "cli/commands.h"
#include "cli/game_files.h"
#include "empire/count_rows.h"
#include "empire/value_items.h"
#include "platform/cp437.h"

namespace qn {

namespace {

// One column of the table: its heading and, per empire, its CP437 text.
struct Column {
  std::string heading;
  bool number = true;
  std::vector<std::string> cells;
};

std::string Heading(const std::string& label) {  // "Tax Rate: " -> "Tax Rate"
  const auto end = label.find_last_not_of(": ");
  return label.substr(0, end == std::string::npos ? 0 : end + 1);
}

void PrintTable(std::ostream& out, const std::vector<Column>& columns, std::size_t rows) {
  std::vector<std::size_t> widths;
  for (const Column& c : columns) {
    std::size_t w = c.heading.size();
    for (const std::string& cell : c.cells) w = std::max(w, cell.size());  // one glyph per CP437 byte
    widths.push_back(w);
  }
  const auto line = [&](const auto& cellOf) {
    std::string text;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string cell = cellOf(columns[i]);
      const std::string pad(widths[i] - cell.size(), ' ');
      if (i > 0) text += "  ";
      text += columns[i].number ? pad + Cp437TextToUtf8(cell) : Cp437TextToUtf8(cell) + pad;
    }
    out << text.substr(0, text.find_last_not_of(' ') + 1) << '\n';
  };
  line([](const Column& c) { return c.heading; });
  for (std::size_t r = 0; r < rows; ++r) line([&](const Column& c) { return c.cells[r]; });
}

// Every count row of both editors, military first.
const std::array<std::span<const CountRow>, 2> kCountGroups = {kMilitaryRows, kTerritoryRows};

nlohmann::ordered_json EmpireJson(const EmpireRecord& e, char slot, const std::vector<ValueItem>& items) {
  nlohmann::ordered_json o;
  o["slot"] = std::string(1, slot);
  o["player_id"] = e.Get(EmpireRecord::kPlayerId);
  for (const ValueItem& item : items) {
    std::visit(
        [&](const auto& f) {
          if constexpr (std::is_same_v<std::decay_t<decltype(f)>, TextField>) {
            o[std::string(item.key)] = Cp437TextToUtf8(e.Get(f));
          } else {
            o[std::string(item.key)] = e.Get(f);
          }
        },
        item.field);
  }
  const char* groupKeys[] = {"military", "territories"};
  for (std::size_t g = 0; g < kCountGroups.size(); ++g) {
    nlohmann::ordered_json counts = nlohmann::ordered_json::object();
    for (const CountRow& row : kCountGroups[g]) counts[std::string(row.key)] = e.Get(row.count);
    o[groupKeys[g]] = counts;
  }
  return o;
}

std::vector<Column> EmpireColumns(const std::vector<std::pair<char, const EmpireRecord*>>& empires,
                                  const std::vector<ValueItem>& items, const NamesRecord& names) {
  std::vector<Column> columns{{"Slot", false, {}}};
  for (const ValueItem& item : items)
    columns.push_back({Heading(item.label), !std::holds_alternative<TextField>(item.field), {}});
  for (const auto& rows : kCountGroups)
    for (const CountRow& row : rows) columns.push_back({names.Get(row.name), true, {}});
  for (const auto& [slot, e] : empires) {
    std::size_t col = 0;
    columns[col++].cells.push_back(std::string(1, slot));
    for (const ValueItem& item : items) columns[col++].cells.push_back(ValueText(*e, item.field));
    for (const auto& rows : kCountGroups)
      for (const CountRow& row : rows) columns[col++].cells.push_back(std::to_string(e->Get(row.count)));
  }
  return columns;
}

}  // namespace

int EmpiresCommand(Command& c) {
  bool json = false;
  for (const std::string& a : c.args) {
    if (a != "--json") return c.Usage("unexpected \"" + a + "\"");
    json = true;
  }
  const DosFiles files = c.GameFiles();
  std::string error;
  const auto names = ReadNames(files, true, error);
  if (!names) return c.Fail(error);
  const auto table = ReadEmpires(files, error);
  if (!table) return c.Fail(error);

  const std::vector<ValueItem> items = ValueItems(*names);
  std::vector<std::pair<char, const EmpireRecord*>> inUse;  // in slot order
  for (char slot = 'A'; slot < 'A' + kEmpireSlots; ++slot)
    if ((*table)[slot].InUse()) inUse.emplace_back(slot, &(*table)[slot]);

  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& [slot, e] : inUse) list.push_back(EmpireJson(*e, slot, items));
    c.out << list.dump(2) << '\n';
  } else {
    PrintTable(c.out, EmpireColumns(inUse, items, *names), inUse.size());
  }
  return kCommandOk;
}

}  // namespace qn

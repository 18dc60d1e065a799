// qnutils empires [--wide | --json]: the empires in use, in 80 columns with what a sysop
// looks for first, or with everything the empire editor shows of them, for scripts and
// web pages.
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <nlohmann/json.hpp>
#include <span>
#include <variant>

#include "cli/commands.h"
#include "cli/game_hold.h"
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

// The table's headings, by the word scripts name each value by. They are the command
// line's own, not the empire display's labels: a sysop's scripts read them, and moving a
// label on the screen must not change them. The covert agents go by the game's name for them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kHeadings = {{
    {"user_name", "UserName"},
    {"empire_name", "Name"},
    {"score", "Score"},
    {"turns", "Turns"},
    {"population", "Population"},
    {"tax_rate", "Tax Rate"},
    {"credits", "Credits"},
    {"bank_credits", "Bank Credits"},
    {"food", "Food"},
    {"attacks_left", "Attacks Left"},
    {"command_base", "CommandBase"},
    {"total_turns", "Total Turns"},
}};

std::string Heading(const ValueItem& item, const NamesRecord& names) {
  if (item.key == "covert_agents") return names.Get(NamesRecord::kCovertAgentName);
  for (const auto& [key, heading] : kHeadings)
    if (key == item.key) return std::string(heading);
  return std::string(item.key);  // a value without a heading yet: the word scripts know it by
}

constexpr std::size_t kGap = 2;          // spaces between columns
constexpr std::size_t kTableWidth = 80;  // the terminal a sysop is sure to have
constexpr char kCutMark = '~';           // ends a name cut to fit

// The width of each column: its widest cell or heading (one glyph per CP437 byte). With
// `fit`, the names give up room, the wider first, until the table fits kTableWidth; a
// name column keeps its heading's width, and numbers are never cut.
std::vector<std::size_t> Widths(const std::vector<Column>& columns, bool fit) {
  std::vector<std::size_t> widths;
  std::size_t total = 0;
  for (const Column& c : columns) {
    std::size_t w = c.heading.size();
    for (const std::string& cell : c.cells) w = std::max(w, cell.size());
    widths.push_back(w);
    total += w + (widths.size() > 1 ? kGap : 0);
  }
  while (fit && total > kTableWidth) {
    std::size_t widest = columns.size();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i].number || widths[i] <= columns[i].heading.size()) continue;
      if (widest == columns.size() || widths[i] > widths[widest]) widest = i;
    }
    if (widest == columns.size()) break;  // nothing left to cut
    --widths[widest];
    --total;
  }
  return widths;
}

void PrintTable(std::ostream& out, const std::vector<Column>& columns, std::size_t rows, bool fit) {
  const std::vector<std::size_t> widths = Widths(columns, fit);
  const auto line = [&](const auto& cellOf) {
    std::string text;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      std::string cell = cellOf(columns[i]);
      if (cell.size() > widths[i]) cell = cell.substr(0, widths[i] - 1) + kCutMark;
      const std::string pad(widths[i] - cell.size(), ' ');
      if (i > 0) text += std::string(kGap, ' ');
      text += columns[i].number ? pad + Cp437TextToUtf8(cell) : Cp437TextToUtf8(cell) + pad;
    }
    out << text.substr(0, text.find_last_not_of(' ') + 1) << '\n';
  };
  line([](const Column& c) { return c.heading; });
  for (std::size_t r = 0; r < rows; ++r) line([&](const Column& c) { return c.cells[r]; });
}

// The values a sysop looks for first, the columns of the table that fits 80 columns.
constexpr std::array<std::string_view, 5> kFirstValues = {"user_name", "empire_name", "score", "turns", "population"};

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

// The table's columns: the slot and the `items`, then with `counts` every force and
// territory count.
std::vector<Column> EmpireColumns(const std::vector<std::pair<char, const EmpireRecord*>>& empires,
                                  const std::vector<ValueItem>& items, const NamesRecord& names, bool counts) {
  std::vector<Column> columns{{"Slot", false, {}}};
  for (const ValueItem& item : items)
    columns.push_back({Heading(item, names), !std::holds_alternative<TextField>(item.field), {}});
  if (counts) {
    for (const auto& rows : kCountGroups)
      for (const CountRow& row : rows) columns.push_back({names.Get(row.name), true, {}});
  }
  for (const auto& [slot, e] : empires) {
    std::size_t col = 0;
    columns[col++].cells.push_back(std::string(1, slot));
    for (const ValueItem& item : items) columns[col++].cells.push_back(ValueText(*e, item.field));
    if (!counts) continue;
    for (const auto& rows : kCountGroups)
      for (const CountRow& row : rows) columns[col++].cells.push_back(std::to_string(e->Get(row.count)));
  }
  return columns;
}

}  // namespace

int EmpiresCommand(Command& c) {
  bool json = false, wide = false;
  for (const std::string& a : c.args) {
    if (a == "--json") {
      json = true;
    } else if (a == "--wide") {
      wide = true;
    } else {
      return c.Usage("unexpected \"" + a + "\"");
    }
  }
  if (const int code = RefuseUnfinishedChange(c); code != kCommandOk) return code;
  if (json && wide) return c.Usage("--wide and --json do not go together (the JSON has every value)");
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
  } else if (wide) {
    PrintTable(c.out, EmpireColumns(inUse, items, *names, true), inUse.size(), false);
  } else {
    std::vector<ValueItem> first;
    for (const ValueItem& item : items)
      if (std::ranges::find(kFirstValues, item.key) != kFirstValues.end()) first.push_back(item);
    PrintTable(c.out, EmpireColumns(inUse, first, *names, false), inUse.size(), true);
  }
  return kCommandOk;
}

}  // namespace qn

/*
 * Puts one empire on the shared edit screen. The 13 value items become menu items 2 to 14 after
 * "Done", followed by Military, Territory and DELETE PLAYER at 15 to 17. ShowEmpire redraws labels
 * and values in every pass. The run callback maps the chosen item number to a value edit, a
 * sub-editor or the deletion, all acting on the same EmpireRecord reference.
 */
#include "empire/empire_screen.h"

#include <vector>

#include "empire/edit_screen.h"
#include "empire/military_editor.h"
#include "empire/notices.h"
#include "empire/value_items.h"

namespace qn {

namespace {

// Edit menu items after "Done" and the 13 value items.
constexpr int16_t kFirstValueItem = 2;
constexpr int16_t kMilitaryItem = 15;
constexpr int16_t kTerritoryItem = 16;
constexpr int16_t kDeleteItem = 17;

void ShowEmpire(Console& con, const EmpireRecord& empire, const std::vector<ValueItem>& values) {
  con.GotoXY(1, 1);
  // All labels go down the column first; the values then go at kEmpireValueColumn row by row, so
  // row n holds item n's label and value.
  SetTextColour(con, kLabelColour);
  for (const ValueItem& v : values) {
    con.WriteGlyphs(v.label);  // one of them is the covert agents' name
    con.WriteLn();
  }
  SetTextColour(con, kValueColour);
  int row = 1;
  // The unit is appended to the value text, so a population of 42 shows as "42 Million".
  for (const ValueItem& v : values) WriteValue(con, kEmpireValueColumn, row++, ValueText(empire, v.field) + std::string(v.unit));
}

}  // namespace

void EditEmpire(App& app, EmpireRecord& empire) {
  // Item 12 is named as the covert agents are named now.
  const std::vector<ValueItem> values = ValueItems(app.game.names);
  std::vector<std::string> items{"Done"};
  for (const ValueItem& v : values) items.push_back(v.menuText);
  // This order must match the constants above: "Done" plus 13 values puts Military at 15,
  // Territory at 16 and DELETE PLAYER at 17.
  items.insert(items.end(), {"Military", "Territory", "DELETE PLAYER"});

  // The callbacks capture values and empire by reference; RunEditScreen returns before this
  // function does, so both are still alive whenever a callback runs.
  RunEditScreen(app, EditScreen{
                         "Edit Empire",
                         std::move(items),
                         [&](Console& con) { ShowEmpire(con, empire, values); },
                         [&](int16_t c) {
                           // Items 2 to 14 index values from 0: choosing item 5 edits values[3],
                           // the turns.
                           if (c < kMilitaryItem) {
                             RunValueItem(app, empire, values[static_cast<std::size_t>(c - kFirstValueItem)]);
                           } else if (c == kMilitaryItem) {
                             RunMilitaryEditor(app, empire);
                           } else if (c == kTerritoryItem) {
                             RunTerritoryEditor(app, empire);
                           } else if (c == kDeleteItem) {
                             DeletePlayer(app, empire);
                           }
                         },
                     });
}

}  // namespace qn

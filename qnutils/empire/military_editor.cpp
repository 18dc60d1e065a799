/*
 * Shared editor for the force and territory counts. RunMilitaryEditor and RunTerritoryEditor each
 * pick a title, a notice word and a row table. RunCountEditor turns these into an edit screen
 * whose menu lists each row under its name from the names record. ShowCounts draws the names and
 * counts. EditCount prompts with the current count as the default, stores a parsed number and
 * hands the before and after values to NoteEdit.
 */
#include "empire/military_editor.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "empire/count_rows.h"
#include "empire/edit_screen.h"
#include "empire/notices.h"
#include "ui/line_input.h"
#include "ui/number_input.h"

namespace qn {

namespace {

// Row r of an editor is its menu item r + 1.
constexpr int16_t kFirstRowItem = 2;

void ShowCounts(Console& con, const NamesRecord& names, const EmpireRecord& empire, std::span<const CountRow> rows) {
  con.GotoXY(1, 1);
  SetTextColour(con, kLabelColour);
  for (const CountRow& r : rows) {
    // Names go down the first column with ": " after each, then the counts are written at
    // kCountColumn on the same rows.
    con.WriteGlyphs(names.Get(r.name));
    con.WriteLn(": ");
  }
  SetTextColour(con, kValueColour);
  int row = 1;
  for (const CountRow& r : rows) WriteValue(con, kCountColumn, row++, std::to_string(empire.Get(r.count)));
}

void EditCount(App& app, EmpireRecord& empire, const CountRow& row, std::string_view notice) {
  Console& con = app.m.console;
  con.Write("Set New Number of ");
  con.WriteGlyphs(app.game.names.Get(row.name));
  con.Write(" [Default = ");
  con.WriteNumber(empire.Get(row.count));
  con.Write("]: ");
  // The old count is read before input so NoteEdit can compare it. When NumberInput yields no
  // number, the count stays and the notice still goes out with equal old and new values, so
  // NoteEdit adds no change-log line.
  const int32_t old = empire.Get(row.count);
  if (const auto n = NumberInput(LineInput(con))) empire.Set(row.count, *n);  // negative ones too
  // A notice in every case.
  NoteEdit(app.game, empire, notice, row.key, std::to_string(old), std::to_string(empire.Get(row.count)));
}

void RunCountEditor(App& app, EmpireRecord& empire, std::string_view title, std::string_view notice,
                    std::span<const CountRow> rows) {
  const NamesRecord& names = app.game.names;
  std::vector<std::string> items{"Done"};
  // Menu texts come from the names record, so the items carry the game's current names for forces
  // and territories.
  for (const CountRow& r : rows) items.push_back(names.Get(r.name));

  RunEditScreen(app, EditScreen{
                         title,
                         std::move(items),
                         [&](Console& con) { ShowCounts(con, names, empire, rows); },
                         [&](int16_t c) {
                           // Item 2 gives row 0. A c below 2 would wrap to a huge size_t and fail
                           // the bounds check, like an item past the table.
                           const auto r = static_cast<std::size_t>(c - kFirstRowItem);
                           if (r < rows.size()) EditCount(app, empire, rows[r], notice);
                         },
                     });
}

}  // namespace

void RunMilitaryEditor(App& app, EmpireRecord& empire) {
  // Rows come in kMilitaryRows order, weak forces first, so item 2 edits the weak forces.
  RunCountEditor(app, empire, "Edit Military", "Military Power", kMilitaryRows);
}

void RunTerritoryEditor(App& app, EmpireRecord& empire) {
  // Territory letters 'A' to 'F' become items 2 to 7.
  RunCountEditor(app, empire, "Edit Territory", "Territory", kTerritoryRows);
}

}  // namespace qn

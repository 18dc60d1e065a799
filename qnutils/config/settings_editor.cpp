/*
 * Runs the settings editor inside the caller's reset window. Each round clears the window and
 * prints a summary of the settings with the market and bank names. It then shows a menu of the
 * seven settings plus Edit Strings, Save & Quit and ABORT!. A setting's item reads a number in a
 * prompt window, while Edit Strings runs the whole names editor, whose own "Quit & Save" writes
 * the names record. The caller learns of Save & Quit only through resetFlag.
 */
#include "config/settings_editor.h"

#include <array>
#include <string_view>

#include "config/names_editor.h"
#include "config/settings_table.h"
#include "data/names_record.h"
#include "ui/line_input.h"
#include "ui/menu.h"
#include "ui/number_input.h"

namespace qn {

namespace {

using NamesFields = NamesRecord;

// One-based menu codes: 1 to 7 are the settings, then the three actions at 8, 9 and 10, matching
// their slots in the items array.
enum SettingsChoice : int16_t { kEditStrings = 8, kSaveAndQuit = 9, kSettingsAbort = 10 };

void WriteSummary(Console& con, const NamesRecord& names) {
  const auto line = [&](std::string_view label, long value) {
    con.Write(label);
    con.WriteNumber(value);
    con.WriteLn();
  };
  const auto text = [&](std::string_view label, const std::string& value) {
    con.Write(label);
    con.WriteGlyphs(value);
    con.WriteLn();
  };
  line("Turns Per Day     : ", names.Get(NamesFields::kTurnsPerDay));
  line("Protection Turns  : ", names.Get(NamesFields::kProtectionTurns));
  line("Market Land       : ", names.Get(NamesFields::kMarketLand));
  line("Land Creation     : ", names.Get(NamesFields::kLandCreation));
  text("Food Market Name  : ", names.Get(NamesFields::kFoodMarketName));
  text("Bank Name         : ", names.Get(NamesFields::kBankName));
  line("Bank Interest     : ", names.Get(NamesFields::kBankInterest));
  line("Attacks per Day   : ", names.Get(NamesFields::kAttacksPerDay));
  line("Coverts per Day   : ", names.Get(NamesFields::kCovertsPerDay));
}

int16_t ShowSettingsMenu(App& app) {
  std::array<std::string_view, kSettings.size() + 3> items{};
  for (std::size_t i = 0; i < kSettings.size(); ++i) items[i] = kSettings[i].item;
  items[kEditStrings - 1] = "Edit Strings";
  items[kSaveAndQuit - 1] = "Save & Quit";
  items[kSettingsAbort - 1] = "ABORT!";
  return ShowMenu(app.kit, app.list, items, kSettingsMenu);
}

// Prompt, one line, and the new value when it is a number from 1 to the limit; anything
// else keeps the old value without a word.
void EditSetting(Console& con, NamesRecord& names, const Setting& s) {
  con.Write(s.prompt);
  con.WriteNumber(s.Get(names));
  con.Write(s.closing);
  const auto value = NumberInput(LineInput(con));
  // For turns per day (limit 100), 100 is stored, while 0, 101 or a line that is no number leave
  // it as it was.
  if (value && s.Accepts(*value)) s.Set(names, *value);
}

}  // namespace

void RunSettingsEditor(App& app, bool& resetFlag) {
  Console& con = app.m.console;
  for (;;) {
    app.kit.ClearWindow();  // the reset window's text area
    WriteSummary(con, app.game.names);
    const int16_t choice = ShowSettingsMenu(app);

    // Opened for every choice, Escape and the two ways out included.
    FRAMEWINDOW edit(app.kit);
    Open(edit, kSettingsPrompt);
    if (choice >= 1 && choice <= static_cast<int16_t>(kSettings.size())) {
      EditSetting(con, app.game.names, kSettings[static_cast<std::size_t>(choice - 1)]);
    } else if (choice == kEditStrings) {
      RunNamesEditor(app);
    } else if (choice == kSaveAndQuit) {
      resetFlag = true;
    }
    edit.Done();

    // Only the prompt window is closed here; the reset window belongs to the caller.
    if (choice == kSaveAndQuit || choice == kSettingsAbort) return;
  }
}

}  // namespace qn

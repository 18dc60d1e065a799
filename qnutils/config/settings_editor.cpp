#include "config/settings_editor.h"

#include <array>
#include <string_view>

#include "config/names_editor.h"
#include "data/names_record.h"
#include "ui/line_input.h"
#include "ui/menu.h"
#include "ui/number_input.h"

namespace qn {

namespace {

using N = NamesRecord;

// One editable setting: its menu item, its prompt and the highest value it takes. All
// are integers but market land, a long integer.
struct Setting {
  std::string_view item;
  std::string_view prompt;
  std::string_view closing;
  int32_t limit;
  std::size_t offset;
  bool isLong = false;

  int32_t Get(const NamesRecord& names) const {
    return isLong ? names.Get(Field<int32_t>{offset}) : names.Get(Field<int16_t>{offset});
  }
  void Set(NamesRecord& names, int32_t value) const {  // value within 1..limit
    if (isLong) {
      names.Set(Field<int32_t>{offset}, value);
    } else {
      names.Set(Field<int16_t>{offset}, static_cast<int16_t>(value));
    }
  }
};

constexpr std::array<Setting, 7> kSettings = {{
    {"Turns per Day", "Set New # of turns per Day [1-100, Default = ", "]: ", 100, N::kTurnsPerDay.offset},
    {"Turns Of Protection", "Set New # of turns of protection [1-10000, Default = ", "]: ", 10000,
     N::kProtectionTurns.offset},
    {"Market Land", "Set New # of territories in original market [1-10000, Default = ", "]: ", 10000,
     N::kMarketLand.offset, true},
    {"Land Creation", "Set New # of territories to create per 1/50th of a day [1-100, Default = ", "]: ", 100,
     N::kLandCreation.offset},
    {"Bank Interest", "Set New Bank Daily Interest Rate [1-100, Default = ", "] : ", 100, N::kBankInterest.offset},
    {"Attacks per Day", "Set New # of Attacks Per Day [1-10, Default = ", "] : ", 10, N::kAttacksPerDay.offset},
    {"Coverts per Day", "Set New # of Coverts Per Day [1-1000, Default = ", "] : ", 1000, N::kCovertsPerDay.offset},
}};

enum Choice : int16_t { kEditStrings = 8, kSaveAndQuit = 9, kAbort = 10 };

void WriteSummary(Console& con, const NamesRecord& names) {
  const auto line = [&](std::string_view label, long value) {
    con.Write(label);
    con.WriteNumber(value);
    con.WriteLn();
  };
  const auto text = [&](std::string_view label, const std::string& value) {
    con.Write(label);
    con.WriteLn(value);
  };
  line("Turns Per Day     : ", names.Get(N::kTurnsPerDay));
  line("Protection Turns  : ", names.Get(N::kProtectionTurns));
  line("Market Land       : ", names.Get(N::kMarketLand));
  line("Land Creation     : ", names.Get(N::kLandCreation));
  text("Food Market Name  : ", names.Get(N::kFoodMarketName));
  text("Bank Name         : ", names.Get(N::kBankName));
  line("Bank Interest     : ", names.Get(N::kBankInterest));
  line("Attacks per Day   : ", names.Get(N::kAttacksPerDay));
  line("Coverts per Day   : ", names.Get(N::kCovertsPerDay));
}

int16_t ShowSettingsMenu(App& app) {
  std::array<std::string_view, kSettings.size() + 3> items{};
  for (std::size_t i = 0; i < kSettings.size(); ++i) items[i] = kSettings[i].item;
  items[kEditStrings - 1] = "Edit Strings";
  items[kSaveAndQuit - 1] = "Save & Quit";
  items[kAbort - 1] = "ABORT!";
  return ShowMenu(app.kit, app.list, items, BlueFrame(56, 3, 78, 12, "Main Menu", 2));
}

// Prompt, one line, and the new value when it is a number from 1 to the limit; anything
// else keeps the old value without a word.
void EditSetting(Console& con, NamesRecord& names, const Setting& s) {
  con.Write(s.prompt);
  con.WriteNumber(s.Get(names));
  con.Write(s.closing);
  const auto value = NumberInput(LineInput(con));
  if (value && *value >= 1 && *value <= s.limit) s.Set(names, *value);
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
    Open(edit, FrameSpec{5, 15, 75, 20, 0x5D, 0x5F, 0x57, "Edit Setup Window", 1});
    if (choice >= 1 && choice <= static_cast<int16_t>(kSettings.size())) {
      EditSetting(con, app.game.names, kSettings[static_cast<std::size_t>(choice - 1)]);
    } else if (choice == kEditStrings) {
      RunNamesEditor(app);
    } else if (choice == kSaveAndQuit) {
      resetFlag = true;
    }
    edit.Done();

    if (choice == kSaveAndQuit || choice == kAbort) return;
  }
}

}  // namespace qn

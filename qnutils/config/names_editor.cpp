#include "config/names_editor.h"

#include <array>
#include <string_view>

#include "data/names_record.h"
#include "ui/line_input.h"
#include "ui/menu.h"

namespace qn {

namespace {

using N = NamesRecord;

// One editable name: its line in the display (labels are 20 characters, so the names
// line up in column 21), its menu item and its prompt.
struct EditableName {
  TextField field;
  std::string_view label;
  std::string_view item;
  std::string_view prompt;
};

const std::array<EditableName, 16> kNames = {{
    {N::kFoodMarketName, "Food Market Name  : ", "Food Market Name", "Set New Name of Food Market [Default = "},
    {N::kBankName, "Bank Name         : ", "Bank Name", "Set New Name of Bank [Default = "},
    {N::kWeakForceName, "Weak Force Name   : ", "Weak Force Name", "Set New Weak Force Name [Default = "},
    {N::kOffensiveForceName, "Offensive Name    : ", "Offensive Force Name",
     "Set New Offensive Force Name [Default = "},
    {N::kDefensiveForceName, "Defensive Name    : ", "Defensive Force Name",
     "Set New Defensive Force Name [Default = "},
    {N::kStrongForceName, "Strong Force Name : ", "Strong Force Name", "Set New Strong Force Name [Default = "},
    {N::kCovertAgentName, "Covert Agent Name : ", "Covert Agents Name", "Set New Covert Agent Name [Default = "},
    {N::kNuclearWeaponName, "Nuclear Name      : ", "Nuclear Weapon Name",
     "Set New Nuclear Weapon Name [Default = "},
    {N::kChemicalWeaponName, "Chemical Name     : ", "Chemical Weapon Name",
     "Set New Chemical Weapon Name [Default = "},
    {N::kBiologicalWeaponName, "Biological Name   : ", "Biological Weapon Name",
     "Set New Biological Weapon Name [Default = "},
    {N::TerritoryName('A'), "Money Ter. #1 Name: ", "Money Territory #1 Name",
     "Set New Money Making Territory #1 Name [Default = "},
    {N::TerritoryName('B'), "Money Ter. #2 Name: ", "Money Territory #2 Name",
     "Set New Money Making Territory #2 Name [Default = "},
    {N::TerritoryName('C'), "Money Ter. #3 Name: ", "Money Territory #3 Name",
     "Set New Money Making Territory #3 Name [Default = "},
    {N::TerritoryName('D'), "Industrial Name   : ", "Industrial Territory Name",
     "Set New Industrial Territory Name [Default = "},
    {N::TerritoryName('E'), "Urban Name        : ", "Urban Territory Name", "Set New Urban Territory Name [Default = "},
    {N::TerritoryName('F'), "Food Name         : ", "Food Territory Name", "Set New Food Territory Name [Default = "},
}};

enum Choice : int16_t { kQuitAndSave = 17, kAbort = 18 };

int16_t ShowNamesMenu(App& app) {
  std::array<std::string_view, kNames.size() + 2> items{};
  for (std::size_t i = 0; i < kNames.size(); ++i) items[i] = kNames[i].item;
  items[kQuitAndSave - 1] = "Quit & Save";
  items[kAbort - 1] = "ABORT!";
  // Seven rows for eighteen items: the list scrolls.
  return ShowMenu(app.kit, app.list, items, BlueFrame(50, 3, 78, 9, "Main Menu", 2));
}

// The new text is typed in a window of its own near the top of the screen.
std::string StringInput(App& app) {
  FRAMEWINDOW window(app.kit);
  Open(window, BlueFrame(10, 2, 50, 3, "Enter Strings", 1));
  std::string line = LineInput(app.m.console);
  window.Done();
  return line;
}

void EditName(App& app, const EditableName& name, bool firstItem) {
  Console& con = app.m.console;
  NamesRecord& names = app.game.names;
  con.Write(name.prompt);
  con.Write(names.Get(name.field));
  con.Write(firstItem ? "]" : "]: ");
  const std::string line = StringInput(app);
  if (!line.empty()) names.Set(name.field, line);  // cut to the field's capacity
}

}  // namespace

void RunNamesEditor(App& app) {
  Console& con = app.m.console;
  FRAMEWINDOW window(app.kit);
  Open(window, FrameSpec{2, 2, 59, 23, 0x4C, 0x4F, 0x47, "Quenlor Names Editor", 2});
  bool save = false;

  for (;;) {
    app.kit.ClearWindow();
    for (const EditableName& name : kNames) {
      con.Write(name.label);
      con.WriteLn(app.game.names.Get(name.field));
    }
    const int16_t choice = ShowNamesMenu(app);

    // Opened for every choice, Escape and the two ways out included.
    FRAMEWINDOW prompt(app.kit);
    Open(prompt, FrameSpec{10, 15, 70, 20, 0x4C, 0x4F, 0x47, "Edit Setup Window", 1});
    if (choice >= 1 && choice <= static_cast<int16_t>(kNames.size())) {
      EditName(app, kNames[static_cast<std::size_t>(choice - 1)], choice == 1);
    } else if (choice == kQuitAndSave) {
      save = true;
    }
    prompt.Done();

    if (choice == kQuitAndSave || choice == kAbort) break;
  }

  if (save) SaveNamesRecord(app.game);
  window.Done();
}

}  // namespace qn

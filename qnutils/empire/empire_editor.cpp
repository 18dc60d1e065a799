#include "empire/empire_editor.h"

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "empire/edit_screen.h"
#include "empire/empire_screen.h"
#include "ui/menu.h"

namespace qn {

namespace {

using E = EmpireRecord;

constexpr uint8_t kEmpireListItems = 0x5F;

enum EditorChoice : int16_t { kSelectEmpire = 1, kEndProgram = 2 };

// Red on light grey over the status line while the two files load; 0xFE is the small
// square of the PC's character set.
void LoadWithLoadingLine(App& app) {
  WINDOW loadingLine(app.kit);
  loadingLine.Init(1, kLoadingRow, kScreenCols, kLoadingRow, 0x74);
  app.m.console.Write(" \xFE Loading Empire Info \xFE ");
  // A missing file ends the program here, its message on this line.
  LoadGameData(app.game, app.m.console);
  loadingLine.Done();
}

// The in-use slots in slot order, "letter-user name-empire name"; the chosen one is
// edited. The list is gone before the edit screen runs; its window stays beneath.
void SelectEmpire(App& app) {
  LIST list(app.m, app.list);
  list.Init();
  std::vector<char> slotOfEntry;
  for (char slot = 'A'; slot < 'A' + kEmpireSlots; ++slot) {
    const EmpireRecord& r = app.game.empires[slot];
    if (!r.InUse()) continue;
    const int before = list.count();
    list.Add(std::string(1, slot) + "-" + r.Get(E::kUserName) + "-" + r.Get(E::kEmpireName));
    // An entry the heap had no room for is not in the list: keep the letters in step.
    if (list.count() > before) slotOfEntry.push_back(slot);
  }
  list.SetColors(kEmpireListItems, kMenuBar);

  FRAMEWINDOW window(app.kit);
  Open(window, kEmpireList);
  const int16_t entry = list.Choose();  // 0 at once when no slot is in use
  list.Done();
  if (entry >= 1 && static_cast<std::size_t>(entry) <= slotOfEntry.size()) {
    EditEmpire(app, app.game.empires[slotOfEntry[static_cast<std::size_t>(entry - 1)]]);
  }
  window.Done();
}

// Every edit is announced to the players at once, but reaches EMPIRES.QN only at "End
// Program". When the line drops (SIGHUP) or the system ends us (SIGTERM) while we hold
// the table, save as "End Program" would, so the files agree with the notices; the end
// itself goes on with its exit code. Ctrl-C and Ctrl-\ stay the sysop's way out
// without saving.
void SaveIfEndedFromOutside(GameState& game, const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramHalt& halt) {
    if (halt.code == 128 + SIGHUP || halt.code == 128 + SIGTERM) SaveGameData(game);
    throw;
  }
}

}  // namespace

void RunEmpireEditor(App& app) {
  LoadWithLoadingLine(app);
  SaveIfEndedFromOutside(app.game, [&] {
    FRAMEWINDOW editorWindow(app.kit);
    Open(editorWindow, kEditorWindow);
    for (;;) {
      // Built anew in every pass: the bar always starts on "Select Empire".
      const int16_t choice = ShowMenu(app.kit, app.list, {"Select Empire", "End Program"}, kEditorMenu);
      if (choice == kEndProgram) break;
      if (choice == kSelectEmpire) SelectEmpire(app);  // Escape shows the menu again
    }
    editorWindow.Done();
  });
  // Saved whether anything changed or not.
  SaveGameData(app.game);
}

}  // namespace qn

/*
 * Runs the names editor in its own frame. Each round redraws all sixteen names and shows a
 * scrolling menu of them plus two exits. A name's item prompts for a replacement, which is read in
 * a separate input window. Edits go into app.game.names at once; only leaving through "Quit &
 * Save" writes the record and logs what differs from savedNames.
 */
#include "config/names_editor.h"

#include <array>
#include <string_view>

#include "config/names_changes.h"
#include "config/names_table.h"
#include "data/change_log.h"
#include "data/names_record.h"
#include "ui/line_input.h"
#include "ui/menu.h"

namespace qn {

namespace {

// Menu codes are one-based item positions: 1 to 16 are the names, 17 and 18 the two exits,
// matching their slots in the items array.
enum NamesChoice : int16_t { kQuitAndSave = 17, kNamesAbort = 18 };

int16_t ShowNamesMenu(App& app) {
  std::array<std::string_view, kNames.size() + 2> items{};
  for (std::size_t i = 0; i < kNames.size(); ++i) items[i] = kNames[i].item;
  items[kQuitAndSave - 1] = "Quit & Save";
  items[kNamesAbort - 1] = "ABORT!";
  return ShowMenu(app.kit, app.list, items, kNamesMenu);
}

// The new text is typed in a window of its own near the top of the screen.
std::string StringInput(App& app) {
  FRAMEWINDOW window(app.kit);
  Open(window, kNamesInput);
  std::string line = LineInput(app.m.console);
  window.Done();
  return line;
}

void EditName(App& app, const EditableName& name, bool firstItem) {
  Console& con = app.m.console;
  NamesRecord& names = app.game.names;
  con.Write(name.prompt);
  con.WriteGlyphs(names.Get(name.field));
  con.Write(firstItem ? "]" : "]: ");
  const std::string line = StringInput(app);
  // An empty line, Enter alone included, keeps the current name.
  if (!line.empty()) names.Set(name.field, line);  // cut to the field's capacity
}

}  // namespace

void RunNamesEditor(App& app) {
  Console& con = app.m.console;
  FRAMEWINDOW window(app.kit);
  Open(window, kNamesWindow);
  bool save = false;

  for (;;) {
    app.kit.ClearWindow();
    for (const EditableName& name : kNames) {
      con.Write(name.label);
      con.WriteGlyphs(app.game.names.Get(name.field));
      con.WriteLn();
    }
    const int16_t choice = ShowNamesMenu(app);

    // Opened for every choice, Escape and the two ways out included.
    FRAMEWINDOW prompt(app.kit);
    Open(prompt, kNamesPrompt);
    // Any other code that is not an exit only closes the prompt and redraws the list.
    if (choice >= 1 && choice <= static_cast<int16_t>(kNames.size())) {
      EditName(app, kNames[static_cast<std::size_t>(choice - 1)], choice == 1);
    } else if (choice == kQuitAndSave) {
      save = true;
    }
    prompt.Done();

    if (choice == kQuitAndSave || choice == kNamesAbort) break;
  }

  if (save) {
    // Taken before the write, so the log compares savedNames with the names just written; a change
    // log that cannot be written is ignored.
    const NamesRecord before = app.game.savedNames;
    SaveNamesRecord(app.game);
    (void)LogChanges(app.game.files, app.game.clock(), "names editor", NamesChanges(before, app.game.names));
  }
  window.Done();
}

}  // namespace qn

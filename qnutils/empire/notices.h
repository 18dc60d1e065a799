// What the empire editor tells the players, and the removal of a player.
#pragma once

#include <string>
#include <string_view>

#include "data/empire_record.h"
#include "app/app.h"

namespace qn {

// "Someone has edited the <item> of <empire>", item and empire name each set off by the
// bytes 0x0B and 0x07, which the game turns into colours when it shows the message.
std::string EditNoticeText(std::string_view item, std::string_view empireName);

// Notes the edit of an item of an empire (one of game.empires) for the editor's save
// (SaveGameData), which posts it with the empires it changed: the notice for the item,
// naming the empire as it is called now (a renamed empire's notice carries the new
// name), and the change log's line with the value before and after (`key` names the item,
// `old` and `now` as the log shows them).
void NoteEdit(GameState& game, const EmpireRecord& empire, std::string_view item, std::string_view key,
              std::string_view old, std::string_view now);

// Asks "Are you POSITIVE? [y/N]" in the active window; on Y empties the slot in memory.
// The player's reports in REPORTS.QN are blanked by the editor's save, with EMPIRES.QN.
// A deletion posts no notice.
void DeletePlayer(App& app, EmpireRecord& empire);

}  // namespace qn

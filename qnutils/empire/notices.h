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

// Appends the notice for the item to MESSAGES.QN at once, naming the empire as it is
// called now (a renamed empire's notice carries the new name).
void PostEditNotice(GameState& game, const EmpireRecord& empire, std::string_view item);

// Asks "Are you POSITIVE? [y/N]" in the active window; on Y blanks the player's reports
// in REPORTS.QN at once and empties the slot in memory (EMPIRES.QN follows at the
// editor's save). A deletion posts no notice.
void DeletePlayer(App& app, EmpireRecord& empire);

}  // namespace qn

#include "empire/notices.h"

#include "data/change_log.h"
#include "data/event_files.h"
#include "ui/yes_no.h"

namespace qn {

namespace {

constexpr char kHighlightOn = 0x0B;
constexpr char kHighlightOff = 0x07;

}  // namespace

std::string EditNoticeText(std::string_view item, std::string_view empireName) {
  std::string text = "Someone has edited the ";
  text += kHighlightOn;
  text += item;
  text += kHighlightOff;
  text += " of ";
  text += kHighlightOn;
  text += empireName;
  text += kHighlightOff;
  return text;
}

namespace {

// Where an edit is noted: the slot's letter, and the empire under the name the players
// knew it by until now.
std::string NoteSlot(GameState& game, const EmpireRecord& empire) {
  const auto index = static_cast<std::size_t>(&empire - game.empires.slots.data());
  const char slot = static_cast<char>('A' + index);
  game.unsaved.empires.emplace(slot, game.savedEmpires.slots[index].Get(EmpireRecord::kEmpireName));
  return std::string(1, slot) + " " + LoggedName(game.unsaved.empires.at(slot));
}

}  // namespace

void NoteEdit(GameState& game, const EmpireRecord& empire, std::string_view item, std::string_view key,
              std::string_view old, std::string_view now) {
  const std::string where = NoteSlot(game, empire);
  game.unsaved.notices.push_back(NoticeRecord(game, EditNoticeText(item, empire.Get(EmpireRecord::kEmpireName))));
  if (old != now) game.unsaved.changes.push_back(where + " " + ChangeText(key, old, now));
}

void DeletePlayer(App& app, EmpireRecord& empire) {
  Console& con = app.m.console;
  con.Write("Are you POSITIVE? [y/N]");
  if (ReadYesNo(con, /*enterMeansNo=*/true) != 'Y') return;
  const std::string where = NoteSlot(app.game, empire);
  // Blanking takes a 16-bit player id: the low 16 bits of the long one are passed.
  app.game.unsaved.deletedPlayers.push_back(static_cast<int16_t>(empire.Get(EmpireRecord::kPlayerId)));
  app.game.unsaved.changes.push_back(where + " player deleted: " +
                                     LoggedName(empire.Get(EmpireRecord::kUserName)) + " -> none");
  ResetEmpireRecord(empire, app.game.names, app.game.currentGameDay);
}

}  // namespace qn

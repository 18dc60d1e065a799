#include "empire/notices.h"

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

void PostEditNotice(GameState& game, const EmpireRecord& empire, std::string_view item) {
  PostNotice(game, EditNoticeText(item, empire.Get(EmpireRecord::kEmpireName)));
}

void DeletePlayer(App& app, EmpireRecord& empire) {
  Console& con = app.m.console;
  con.Write("Are you POSITIVE? [y/N]");
  if (ReadYesNo(con, /*enterMeansNo=*/true) != 'Y') return;
  // Blanking takes a 16-bit player id: the low 16 bits of the long one are passed.
  BlankReportsOfPlayer(app.game, static_cast<int16_t>(empire.Get(EmpireRecord::kPlayerId)));
  ResetEmpireRecord(empire, app.game.names, app.game.currentGameDay);
}

}  // namespace qn

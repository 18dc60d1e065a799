/*
 * Builds a demo game from fixed data. It loads or creates the names record, makes a new game and
 * writes five players from kPlayers into their slots. After the game is saved, it adds two reports
 * for the first player, a notice, and two messages to that player from others. FindGameFile lets a
 * caller refuse a folder that already holds any of these files before MakeDemoGame overwrites
 * them.
 */
#include "demo_game.h"

#include <array>
#include <filesystem>
#include <string_view>

#include "data/empire_record.h"
#include "data/event_files.h"
#include "data/game_data.h"
#include "data/game_state.h"
#include "data/names_record.h"
#include "data/new_game.h"
#include "data/settings_record.h"
#include "platform/dos_file.h"

namespace qn {

namespace {

using E = EmpireRecord;

// Names are CP437 bytes, as the game stores them.
struct DemoPlayer {
  // The letter of the empire slot this player occupies; it is also used to address messages.
  char slot;
  int32_t id;
  std::string_view user;
  std::string_view empire;
  // Written unchanged into the empire record's matching fields by PutPlayer.
  int32_t score, population, credits, bank, food;
  int16_t taxRate;
  std::array<int32_t, 5> forces;  // weak, offensive, defensive, strong, transports
  int32_t covertAgents, commandBase, totalTurns;
  std::array<int32_t, 6> territories;  // 'A' to 'F'
};

// Two players share a score, so the bulletin shows a shared rank; one name fills all 30
// characters; two carry letters beyond ASCII.
constexpr std::array<DemoPlayer, 5> kPlayers = {{
    {'B', 1, "Aldric Vane", "Kingdom of Vantor", 48210, 1850, 912000, 2500000, 64000, 12,
     {9800, 1450, 2200, 640, 90}, 310, 85, 412, {42, 18, 25, 30, 55, 47}},
    {'C', 2, "Maximiliana Theodora Quenlorin", "The Thirtieth Star Dominion", 31775, 1120, 405500, 780000, 38000, 15,
     {5200, 800, 1900, 210, 40}, 120, 60, 288, {20, 9, 14, 16, 31, 26}},
    {'D', 3, "J\x81rgen Gro\xE1", "Ch\x83teau \x90lan", 12040, 640, 98000, 150000, 21000, 8,
     {2300, 260, 700, 60, 12}, 45, 40, 141, {6, 4, 9, 7, 12, 15}},
    {'E', 4, "Nadia Okafor", "Free Cities of Osk", 9500, 420, 51000, 20000, 15500, 20,
     {1400, 150, 420, 25, 6}, 30, 25, 96, {3, 2, 5, 4, 9, 8}},
    {'F', 5, "Pim", "Mudhaven", 9500, 260, 12000, 0, 9000, 10, {600, 20, 90, 0, 2}, 5, 10, 37, {1, 1, 2, 1, 4, 3}},
}};

// Copies every field of p into r. Territories 'A' to 'F' take the territories array's entries 0 to
// 5 in order.
void PutPlayer(E& r, const DemoPlayer& p) {
  r.Set(E::kPlayerId, p.id);
  r.Set(E::kUserName, p.user);
  r.Set(E::kEmpireName, p.empire);
  r.Set(E::kScore, p.score);
  r.Set(E::kPopulation, p.population);
  r.Set(E::kCredits, p.credits);
  r.Set(E::kBankCredits, p.bank);
  r.Set(E::kFood, p.food);
  r.Set(E::kTaxRate, p.taxRate);
  r.Set(E::kWeakForces, p.forces[0]);
  r.Set(E::kOffensiveForces, p.forces[1]);
  r.Set(E::kDefensiveForces, p.forces[2]);
  r.Set(E::kStrongForces, p.forces[3]);
  r.Set(E::kTransports, p.forces[4]);
  r.Set(E::kCovertAgents, p.covertAgents);
  r.Set(E::kCommandBase, p.commandBase);
  r.Set(E::kTotalTurns, p.totalTurns);
  for (int i = 0; i < 6; ++i) r.Set(E::Territory(static_cast<char>('A' + i)), p.territories[static_cast<std::size_t>(i)]);
}

// What the game would have told Aldric after a few days of play.
void WriteReports(GameState& state, int32_t owner) {
  // Two reports of three lines each; an empty string leaves a line blank.
  constexpr std::array<std::array<std::string_view, 3>, 2> kReports = {{
      {"Your Warbirds struck the Free Cities of Osk and took 4 Cities.",
       "Losses: 35 Warbirds, 120 Soldiers. The enemy lost 210 Soldiers.", ""},
      {"Intelligence Agents of Ch\x83teau \x90lan were caught in your Mines.",
       "3 agents were executed; 1 escaped.", "Your Farms harvested 8,200 tons of food."},
  }};
  // Both report records go into one file opened with Create, written in order, then closed.
  RecordFile file(state.files, kReportFile, ReportRecord::kSize);
  file.Create();
  for (const auto& lines : kReports) {
    ReportRecord r;
    // Stamps each report with the game's current day before the owner and lines are filled in.
    BlankReport(r, state.currentGameDay);
    r.Set(ReportRecord::kOwnerId, owner);
    // Report lines are numbered from 1, so index n fills Line(n + 1).
    for (std::size_t n = 0; n < lines.size(); ++n) r.Set(ReportRecord::Line(static_cast<int>(n + 1)), lines[n]);
    file.Write(r.span());
  }
  file.Close();
}

// A message from one player, addressed to the slot of another.
void SendMessage(GameState& state, const DemoPlayer& from, char toSlot, std::string_view line1, std::string_view line2) {
  MessageRecord m;
  BlankMessage(m);
  m.Set(MessageRecord::kMessageKind, '@');
  m.Set(MessageRecord::kOriginId, from.id);
  // Slot 'B' gives index 1. The recipient's player id is read from that slot, so this must run
  // after PutPlayer has filled it.
  const std::size_t to = static_cast<std::size_t>(toSlot - 'A');
  m.Set(MessageRecord::kSlotIds[to], state.empires.slots[to].Get(E::kPlayerId));
  m.Set(MessageRecord::Line(1), line1);
  m.Set(MessageRecord::Line(2), line2);
  AddMessage(state, m);
}

}  // namespace

std::optional<std::string> FindGameFile(const DosFiles& files) {
  // Checks the names in this order and returns the first one that exists in the folder; the
  // names-and-settings file alone is not on the list.
  for (const char* name : {kSettingsFile, kEmpireFile, kEventFile, kEvents2File, kMessageFile, kReportFile}) {
    if (std::filesystem::exists(files.PathOf(name))) return name;
  }
  return std::nullopt;
}

// Order matters. The names must be in place before CreateNewGame, and the empires are saved before
// the reports, notice and messages are added.
int MakeDemoGame(GameState& state) {
  LoadOrCreateNames(state);
  CreateNewGame(state);
  for (const DemoPlayer& p : kPlayers) PutPlayer(state.empires[p.slot], p);
  SaveGameData(state);

  // Aldric, in slot 'B', receives the reports and both messages.
  const DemoPlayer& aldric = kPlayers[0];
  WriteReports(state, aldric.id);
  PostNotice(state, "Welcome to the Quenlor 6 demo game!");
  SendMessage(state, kPlayers[2], aldric.slot, "Your agents are welcome to stay in my Mines - as prisoners.", "/S");
  SendMessage(state, kPlayers[3], aldric.slot, "Osk will remember the Warbirds.", "Peace, or a war you cannot afford?");
  // Always 5, the size of kPlayers.
  return static_cast<int>(kPlayers.size());
}

}  // namespace qn

#include "data/new_game.h"

#include "data/empire_record.h"
#include "data/event_files.h"
#include "data/game_state.h"
#include "data/names_record.h"
#include "data/settings_record.h"
#include "platform/dos_file.h"

namespace qn {

void CreateNewGame(GameState& state) {
  // Our other writers wait until every file of the new game is in place.
  const DosFiles::WriteLock lock(state.files);
  // In the order the files were always written, so the first failure is the same one.
  FillNewEmpireTable(state);
  StagedFile empires = state.files.Stage(kEmpireFile, state.empires.ToBytes());
  FillNewSettings(state);
  StagedFile settings = state.files.Stage(kSettingsFile, state.settings.span());
  // The old events go, so the first event of the new game is the file's only record.
  StagedFile events = state.files.Stage(kEventFile, LandCreationEvent(state).span());
  StagedFile names = state.files.Stage(kNamesFile, state.names.span());

  for (const char* old : {kEvents2File, kEventFile, kReportFile, kMessageFile}) (void)state.files.Erase(old);
  empires.Commit();
  settings.Commit();
  events.Commit();
  names.Commit();
}

}  // namespace qn

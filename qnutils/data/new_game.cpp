#include "data/new_game.h"

#include <optional>
#include <source_location>
#include <span>

#include "data/empire_record.h"
#include "data/event_files.h"
#include "data/game_state.h"
#include "data/names_record.h"
#include "data/settings_record.h"
#include "platform/dos_file.h"
#include "platform/game_change.h"

namespace qn {

namespace {

struct NewGameFiles {
  StagedFile empires, settings, events, names;
};

// In the order the files were always written, so the first failure is the same one.
// With `mayBeFull`, a full disk gives nothing instead of error 101.
std::optional<NewGameFiles> StageNewGame(GameState& state, bool mayBeFull) {
  const auto stage = [&](const char* name, std::span<const uint8_t> bytes,
                         std::source_location where = std::source_location::current()) {
    return mayBeFull ? state.files.StageUnlessFull(name, bytes, where)
                     : std::optional<StagedFile>(state.files.Stage(name, bytes, where));
  };
  std::optional<StagedFile> empires = stage(kEmpireFile, state.empires.ToBytes());
  if (!empires) return std::nullopt;
  std::optional<StagedFile> settings = stage(kSettingsFile, state.settings.span());
  if (!settings) return std::nullopt;
  // The old events go, so the first event of the new game is the file's only record.
  std::optional<StagedFile> events = stage(kEventFile, LandCreationEvent(state).span());
  if (!events) return std::nullopt;
  std::optional<StagedFile> names = stage(kNamesFile, state.names.span());
  if (!names) return std::nullopt;
  return NewGameFiles{std::move(*empires), std::move(*settings), std::move(*events), std::move(*names)};
}

constexpr const char* kOldGameFiles[] = {kEvents2File, kEventFile, kReportFile, kMessageFile};

void EraseOldGame(GameState& state) {
  for (const char* old : kOldGameFiles) (void)state.files.Erase(old);
}

}  // namespace

void CreateNewGame(GameState& state) {
  // Our other writers wait until every file of the new game is in place.
  const DosFiles::WriteLock lock(state.files);
  FillNewEmpireTable(state);
  FillNewSettings(state);
  std::optional<NewGameFiles> files = StageNewGame(state, true);
  // No room beside the old game: what was staged is gone again, and the files the reset
  // erases anyway make the room. (With room, they are erased as part of the change.)
  if (!files) EraseOldGame(state);
  if (!files) files.emplace(*StageNewGame(state, false));
  GameChange change(state.files);
  for (const char* old : kOldGameFiles) change.Erase(old);
  change.Add(std::move(files->empires));
  change.Add(std::move(files->settings));
  change.Add(std::move(files->events));
  change.Add(std::move(files->names));
  change.Commit();
}

}  // namespace qn

#include "data/game_data.h"

#include <string>
#include <vector>

#include "data/game_state.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/game_change.h"
#include "platform/runtime.h"
#include "platform/text_file.h"

namespace qn {

namespace {

struct MissingFile {
  std::string_view file;
  std::string_view screenLine;
  std::string_view logLine;
};

// The texts are the game's own, spaces included.
constexpr MissingFile kSettingsMissing{kSettingsFile, "One of your Datafiles is missing!!  [GAMESET.QN]  Please run",
                                       "GAMESET.QN missing!!  *FATAL ERROR* Run QNUTILS and Reset"};
constexpr MissingFile kEmpiresMissing{kEmpireFile, "One of your Datafiles is missing!!  [EMPIRES.QN]  Please run",
                                      "EMPIRES.QN missing!!  *FATAL ERROR*  Run QNUTILS and Reset"};

// The screen lines vanish with the windows as the program ends and the log line says
// "missing" whatever kept the file shut: the reason left on the terminal tells a file
// that is not there (a reset makes one) from one that is there but cannot be opened
// (a reset would throw that game away).
std::string StopReason(const MissingFile& missing, int openCode) {
  const std::string file(missing.file);
  if (openCode == dos::kFileNotFound) {
    return file + " is missing from the game directory: start a game with \"Reset Quenlor 6\" or `qnutils reset --yes`";
  }
  const std::string what = openCode == dos::kAccessDenied ? "access denied: check its owner and permissions"
                                                           : "DOS error " + std::to_string(openCode);
  return file + " cannot be opened for reading and writing (" + what + "); the game in it is left as it is";
}

[[noreturn]] void StopForMissingFile(GameState& state, Console& console, const MissingFile& missing, int openCode) {
  console.WriteLn(missing.screenLine);
  console.WriteLn("QNUTILS and reset the game.");
  LogError(state.files, missing.logLine);
  Halt(kMissingFileExitCode, StopReason(missing, openCode));
}

}  // namespace

void LoadGameData(GameState& state, Console& console) {
  // Any failure to open counts as missing, a read-only file included.
  RecordFile settings(state.files, kSettingsFile, SettingsRecord::kSize);
  if (const int code = settings.TryOpen(); code != 0) StopForMissingFile(state, console, kSettingsMissing, code);
  settings.Read(state.settings.span());
  settings.Close();
  RepairAfterLoad(state.settings);

  RecordFile empires(state.files, kEmpireFile, EmpireTable::kFileSize);
  if (const int code = empires.TryOpen(); code != 0) StopForMissingFile(state, console, kEmpiresMissing, code);
  std::vector<uint8_t> block(EmpireTable::kFileSize);
  empires.Read(block);  // a file shorter than the 25 records is error 100
  empires.Close();
  state.empires.FromBytes(std::span<const uint8_t, EmpireTable::kFileSize>(block.data(), block.size()));
}

void SaveGameData(GameState& state) {
  const DosFiles::WriteLock lock(state.files);
  const auto empires = state.empires.ToBytes();
  // The two files agree, so they go in place together (GameChange).
  GameChange change(state.files);
  change.Add(state.files.Stage(kEmpireFile, empires));
  change.Add(state.files.Stage(kSettingsFile, state.settings.span()));
  change.Commit();
}

void LogError(DosFiles& files, std::string_view text) {
  // Our runs take turns; another program's line, appended at the same moment, stays whole.
  const DosFiles::WriteLock lock(files);
  TextFile log(files, kErrorLogFile);
  const int code = log.TryAppend();
  if (code == dos::kFileNotFound) {
    log.Create();
  } else if (code != 0) {
    RaiseFileError(code, kErrorLogFile);  // creating it would empty the log that is there
  }
  log.WriteLine(text.substr(0, 255));
  log.Close();
}

}  // namespace qn

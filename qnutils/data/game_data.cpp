#include "data/game_data.h"

#include <string>
#include <vector>

#include "data/change_log.h"
#include "data/event_files.h"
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

// ERRORS.LOG outlives the run and is read by whoever looks after the game next: for a
// file that is there but cannot be opened, the game's "missing ... Reset" line would
// send them to throw the game away. It names what to check instead.
std::string LogLine(const MissingFile& missing, int openCode) {
  if (openCode == dos::kFileNotFound) return std::string(missing.logLine);
  return std::string(missing.file) + " cannot be opened (DOS error " + std::to_string(openCode) +
         ")!!  *FATAL ERROR*  Check its owner and permissions; do not reset, the game is in it";
}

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

// A name in ERRORS.LOG, a DOS text file: its code page 437 bytes, control bytes as
// \xNN so that no name can end the line.
std::string ErrorLogName(std::string_view cp437) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char ch : cp437) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      out += kDigits[b >> 4];
      out += kDigits[b & 0xF];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

[[noreturn]] void StopForMissingFile(GameState& state, Console& console, const MissingFile& missing, int openCode) {
  console.WriteLn(missing.screenLine);
  console.WriteLn("QNUTILS and reset the game.");
  LogError(state.files, LogLine(missing, openCode));
  Halt(kMissingFileExitCode, StopReason(missing, openCode));
}

// The empires whose edits a failed save lost, for the stop message, ERRORS.LOG and the
// change log, so the sysop can tell their players; then the failure goes on as before.
[[noreturn]] void ReportLostEdits(GameState& state, const RunError& e) {
  std::string shown, logged;
  for (const auto& [slot, name] : state.unsaved.empires) {
    shown += (shown.empty() ? "" : ", ") + std::string(1, slot) + " " + LoggedName(name);
    logged += (logged.empty() ? "" : ", ") + std::string(1, slot) + " " + ErrorLogName(name);
  }
  const std::string code = std::to_string(e.code());
  try {
    LogError(state.files, "Save failed (error " + code + ")!!  Edits NOT saved, tell the players of: " + logged);
  } catch (const RunError&) {
    // The stop message below still names them.
  }
  (void)LogChange(state.files, state.clock(), "empire editor",
                  "save failed (error " + code + "); the edits of " + shown + " were not saved");
  throw RunError(e.code(), e.where(), e.file(), "the edits of " + shown + " were not saved");
}

// What the save made true, told at last: the deleted players' reports blanked, the
// notices posted, the changes logged.
void PostSavedEdits(GameState& state) {
  GameState::UnsavedEdits edits = std::move(state.unsaved);
  state.unsaved = {};
  state.savedEmpires = state.empires;
  for (const int16_t player : edits.deletedPlayers) BlankReportsOfPlayer(state, player);
  for (const MessageRecord& notice : edits.notices) AddMessage(state, notice);
  (void)LogChanges(state.files, state.clock(), "empire editor", edits.changes);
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
  state.savedEmpires = state.empires;
  state.unsaved = {};
}

void SaveGameData(GameState& state) {
  try {
    const DosFiles::WriteLock lock(state.files);
    const auto empires = state.empires.ToBytes();
    // The two files agree, so they go in place together (GameChange).
    GameChange change(state.files);
    change.Add(state.files.Stage(kEmpireFile, empires));
    change.Add(state.files.Stage(kSettingsFile, state.settings.span()));
    change.Commit();
  } catch (const RunError& e) {
    if (state.unsaved.empty()) throw;
    ReportLostEdits(state, e);
  }
  PostSavedEdits(state);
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

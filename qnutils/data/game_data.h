// Loading and saving the settings record and the empire table around the empire
// editor, the stop when one of their files is missing, and ERRORS.LOG.
#pragma once

#include <string_view>

namespace qn {

class Console;
class DosFiles;
struct GameState;

inline constexpr char kErrorLogFile[] = "ERRORS.LOG";

// The exit code of the stop for a missing data file: the program did not do what the
// sysop asked for, and a script must not read the stop as success.
inline constexpr int kMissingFileExitCode = 1;

// Reads GAMESET.QN and EMPIRES.QN into memory. When either cannot be opened, the two
// lines of the missing-file message go to the console at its cursor, ERRORS.LOG gets a
// line, and the program ends with kMissingFileExitCode (ProgramHalt) and a reason that
// names the file and what to do about it.
void LoadGameData(GameState& state, Console& console);

// Rewrites EMPIRES.QN, then GAMESET.QN, from memory; then posts what the empire editor
// noted since the load or the last save (state.unsaved): the deleted players' reports
// blanked, the notices added to MESSAGES.QN, the changes logged. When the save fails, the
// error says which empires' edits were not saved (also in ERRORS.LOG and the change
// log), and none of their notices is posted.
void SaveGameData(GameState& state);

// Appends the text (at most 255 characters) as one line to ERRORS.LOG, creating it
// when needed.
void LogError(DosFiles& files, std::string_view text);

}  // namespace qn

// Changes that span several files of a game, all or nothing, also when the run is killed.
//
// Each file of a change is first written beside its old self and synced (rewrite.h).
// Then, before the first erase or rename, a note of the whole change is written, synced
// and put in place in the game directory: which temporary becomes which file, which
// files are erased. The change is then made from the note, and its last step removes it.
// A run killed in between leaves the note, and the next run that takes the game lock
// finishes the change from it before anything else (as a database's "hot journal" is
// rolled forward by its next opener), so the game is the old one or the new one, whole.
//
// The note is put in place only once every temporary it names is whole and synced, so
// finishing always rolls forward: it erases what is listed (a file already gone is
// fine) and renames each temporary still there over its file (a temporary that is gone
// was renamed already). Nothing is ever rolled back.
//
// The note is a text of its own format, the same on every system: LF line ends, DOS
// names relative to the game directory, nothing that depends on byte order:
//
//   QNUTILS change 1
//   erase EVENTS2.QN
//   rename EMPIRES.QN EMPIRES.QN.01234567890123456789.tmp
//   end
//
// Since any member of the group can put a file in the game directory, a note is only
// trusted to name bare entries of it, and temporaries of the very file they replace.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dosfs/game_dir.h"
#include "dosfs/rewrite.h"

namespace dosfs {

// The note's name in the game directory: an 8.3 name the DOS game does not know.
inline constexpr const char* kChangeNoteFile = "QNCHANGE.JNL";

// A fault seam that knows the file: asked before each system call of a change.
using FileFaultSeam = std::function<int(Step, const std::string& file)>;

struct ChangeNote {
  struct Rename {
    std::string file;       // the DOS name of the file in the game directory
    std::string temporary;  // its new contents, an entry beside the file (temporary.h)
  };
  std::vector<std::string> erased;  // erased first
  std::vector<Rename> renamed;      // then renamed over their files, in this order

  std::string Text() const;
  // Nothing for a text that is not a whole note, or that names anything but bare entries.
  static std::optional<ChangeNote> FromText(std::string_view text);
  // "EMPIRES.QN, GAMESET.QN and EVENTS2.QN": the files it changes.
  std::string Files() const;
};

// Writes the note beside its place, syncs it, renames it into place and syncs the game
// directory. The seam is asked with kChangeNoteFile.
Failure WriteChangeNote(int game, const ChangeNote& note, const FileFaultSeam& faults = {});

// Makes the change the note describes (see above); the erases' failures are left alone
// (a file that cannot be erased is left, as a reset always did), the first failed rename
// ends it. `file` says which file a failure was for. Run again, it does nothing more.
Failure ApplyChange(int game, const ChangeNote& note, const FileFaultSeam& faults = {}, std::string* file = nullptr);

// The last step of a change: the note goes, and the game directory is synced.
Failure RemoveChangeNote(int game, const FileFaultSeam& faults = {});

struct UnfinishedChange {
  bool found = false;              // a note is there
  std::optional<ChangeNote> note;  // what it says; nothing when it cannot be read
  std::string problem;             // found but unusable: why, and what to do
  std::string path;                // the note's path, for messages
  // One line for messages: "an unfinished change of EMPIRES.QN and GAMESET.QN (QNCHANGE.JNL)".
  std::string Describe() const;
};

// Looks for a note in the open game directory.
UnfinishedChange FindUnfinishedChange(const GameDir& game);

// For a run that holds the game lock, before it reads anything: finds a note and, if
// there is one, finishes its change and removes it. `found` says whether there was one;
// `problem` is empty when the change is finished (or there was none), else why it could
// not be, and the note is left for the next run.
UnfinishedChange FinishUnfinishedChange(const GameDir& game, const FileFaultSeam& faults = {});

}  // namespace dosfs

#include "run.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "bbs_records.h"
#include "door_file.h"
#include "door_values.h"
#include "dosfs/change_note.h"
#include "dosfs/folder_lock.h"
#include "dosfs/game_dir.h"
#include "dosfs/game_lock.h"
#include "dos_file.h"
#include "line_mapped.h"
#include "messages.h"
#include "setup_file.h"
#include "text_routines.h"

namespace qn::kvdoor {
namespace {

void PrintHelp(Messages& out) {
  out.Line("KVDOOR 3.1 converts a BBS door file into the Kelvane door format");
  out.Line("in DOORFILE.KV; the format is:");
  out.Line();
  out.Line("  line 1: name/handle of user");
  out.Line("  line 2: ANSI status (1=yes,0=no,-1=unknown)");
  out.Line("  line 3: IBM character set (1=yes,0=no,-1=unknown)");
  out.Line("  line 4: Screen height (0=unknown)");
  out.Line("  line 5: Baud rate (required!)");
  out.Line("  line 6: COM port (required!, 0=local)");
  out.Line("  line 7: Time limit (in minutes; -1=no limit)");
  out.Line("KVDOOR 3.1 can take a command line argument being the setup file");
  out.Line("to replace SETUP.KV.  This may be useful for multinode systems.");
  out.Line("To use this option, run KVDOOR -f " + WithGuillemets("filename") + " (-f must be the FIRST");
  out.Line("argument, and the filename must the be SECOND argument, separated");
  out.Line("by a space.)");
}

// The DOS forms, and the forms a Unix user types: these must never run a
// conversion, which would replace the door file of a caller who is playing.
bool IsHelp(const std::string& arg) {
  return EqualsIgnoringCase(arg, "HELP") || arg == "?" || arg == "-?" || arg == "/?" ||
         EqualsIgnoringCase(arg, "--help") || EqualsIgnoringCase(arg, "-h");
}

// The conversion alone: the setup file `setupName`, then the BBS door file it names,
// into `door`. Writes nothing.
RunEnd Convert(const std::string& mode, const std::optional<std::string>& second, const std::string& setupName,
               const dosfs::GameDir& game, DoorValues& door, Messages& out) {
  int openError = 0;
  std::string refused;
  std::unique_ptr<DosTextFile> setupFile = OpenSetupFile(setupName, game, openError, refused);
  if (!refused.empty()) {
    out.Line("Setup file refused:  " + Shown(setupName) + ".");
    out.Reason("the setup file " + Shown(setupName) + " is not used: " + refused);
    return 1;
  }
  if (!setupFile) {
    out.Line("File not found:  " + Shown(setupName) + ".");
    out.Line("Please run your game installation program.");
    out.Reason("cannot open the setup file " + Shown(setupName) + ": " + SystemError(openError));
    return 1;
  }

  const SetupValues setup = ReadSetup(*setupFile);
  if (setupFile->failed()) {
    // Lines lost to a failing disk would point the conversion at the wrong lines.
    out.Line("Error reading setup file:  " + Shown(setupName));
    out.Reason("cannot read the setup file " + Shown(setupName) + ": " + SystemError(setupFile->readError()));
    return 1;
  }
  setupFile.reset();
  door = DefaultDoorValues();

  if (EqualsIgnoringCase(mode, "PCBOARD2")) return ConvertPcboard(setup.doorFilePath, second, door, out);
  if (EqualsIgnoringCase(mode, "GTUSER")) return ConvertGtUser(setup.doorFilePath, second, door, out);
  return ConvertLineMapped(setupName, setup, door, out);
}

// The game lock for the write: inherited from the door or `qnutils hold`, or taken for
// this run alone, so that KVDOOR never hands a playing caller another caller's name.
RunEnd LockTheGame(const dosfs::GameDir& game, const DoorValues& door, dosfs::GameLock& lock, Messages& out) {
  dosfs::GameHolder me;
  me.kind = dosfs::GameHolder::Kind::Caller;
  me.name = door.userName;
  me.since = static_cast<int64_t>(std::time(nullptr));
  me.pid = static_cast<int64_t>(::getpid());
  dosfs::LockWait wait;
  wait.limit = kDoorLockWait;
  lock = dosfs::GameLock::Take(game, me, wait);
  if (!lock.held()) {
    out.Line("Unable to write to DOORFILE.KV, aborting.");
    out.Reason(lock.Message());
    return 1;
  }
  // A sysop's change killed half way is finished before anything of the game is written.
  const dosfs::UnfinishedChange change = dosfs::FinishUnfinishedChange(game);
  if (!change.problem.empty()) {
    out.Line("Unable to write to DOORFILE.KV, aborting.");
    out.Reason(change.problem);
    return 1;
  }
  return std::nullopt;
}

}  // namespace

bool ReadCaller(const std::string& setupName, DoorValues& door) {
  const dosfs::GameDir game = dosfs::OpenGameDir(".");
  if (!game.usable()) return false;
  Messages unused;
  return !Convert("-f", setupName, setupName, game, door, unused).has_value();
}

int Run(const std::vector<std::string>& args, Messages& out) {
  const std::string mode = args.empty() ? std::string() : args[0];
  const std::optional<std::string> second = args.size() >= 2 ? std::optional(args[1]) : std::nullopt;

  if (!args.empty() && IsHelp(mode)) {
    PrintHelp(out);
    return 0;
  }
  if (EqualsIgnoringCase(mode, "--version")) {
    out.Line(std::string("kvdoor ") + KVDOOR_VERSION);
    return 0;
  }

  // A -f file that cannot be opened ends the run: on a multi-node BBS, SETUP.KV in
  // its place would name another node's drop file, and so another caller.
  std::string setupName = kSetupFileName;
  if (EqualsIgnoringCase(mode, "-f")) {
    if (!second) {
      out.Line("ERROR:  KVDOOR -f " + WithGuillemets("filename"));
      out.Line("Missing filename");
      out.Reason("-f needs the name of a setup file after it");
      return 1;
    }
    setupName = *second;
  }
  out.Line();
  out.Line("KVDOOR 3.1");
  // The BBS runs KVDOOR in the game directory. One that another account could have put
  // in its place is not used at all: its links and files could be anyone's.
  const dosfs::GameDir game = dosfs::OpenGameDir(".");
  if (!game.usable()) {
    out.Line("Game directory refused.");
    out.Reason(game.error != 0 ? "cannot open the game directory: " + SystemError(game.error)
                               : "the game directory is not safe to use: " + Shown(game.unsafe) +
                                     "; another account could put a folder of its own in its place");
    return 1;
  }
  DoorValues door;
  if (const RunEnd end = Convert(mode, second, setupName, game, door, out)) return *end;
  dosfs::GameLock lock;
  if (const RunEnd end = LockTheGame(game, door, lock, out)) return *end;

  if (const int error = WriteDoorFile(door)) {
    out.Line("Unable to write to DOORFILE.KV, aborting.");
    std::error_code unknown;
    const std::string here = std::filesystem::current_path(unknown).string();
    out.Reason(error == kLockBusy ? dosfs::BusyLockMessage(Shown(here.empty() ? "." : here), kDoorLockWait)
                                  : std::string("cannot write ") + kDoorFileName + ": " + SystemError(error));
    return 1;
  }
  out.Line("Done!");
  return 0;
}

}  // namespace qn::kvdoor

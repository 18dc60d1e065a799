#include "run.h"

#include <memory>
#include <optional>

#include "bbs_records.h"
#include "door_file.h"
#include "door_values.h"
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
  out.Line("To use this option, run KVDOOR -f " + std::string(kOpenQuote) + "filename" + std::string(kCloseQuote) +
           " (-f must be the FIRST");
  out.Line("argument, and the filename must the be SECOND argument, separated");
  out.Line("by a space.)");
}

bool IsHelp(const std::string& arg) {
  return EqualsIgnoringCase(arg, "HELP") || arg == "?" || arg == "-?" || arg == "/?";
}

}  // namespace

int Run(const std::vector<std::string>& args, Messages& out) {
  const std::string mode = args.empty() ? std::string() : args[0];
  const std::optional<std::string> second = args.size() >= 2 ? std::optional(args[1]) : std::nullopt;

  if (!args.empty() && IsHelp(mode)) {
    PrintHelp(out);
    return 0;
  }

  std::string reportName = kSetupFileName;
  std::string openedName = kSetupFileName;
  std::unique_ptr<DosTextFile> setupFile;
  if (EqualsIgnoringCase(mode, "-f")) {
    if (!second) {
      out.Line("ERROR:  KVDOOR -f " + std::string(kOpenQuote) + "filename" + std::string(kCloseQuote));
      out.Line("Missing filename");
      return 1;
    }
    reportName = *second;
    setupFile = DosTextFile::Open(*second);
    if (setupFile) openedName = *second;
  }
  if (!setupFile) setupFile = DosTextFile::Open(kSetupFileName);

  out.Line();
  out.Line("KVDOOR 3.1");
  if (!setupFile) {
    out.Line("File not found:  " + reportName + ".");
    out.Line("Please run your game installation program.");
    return 1;
  }

  const SetupValues setup = ReadSetup(*setupFile);
  if (setupFile->failed()) {
    // Lines lost to a failing disk would point the conversion at the wrong lines.
    out.Line("Error reading setup file:  " + openedName);
    return 1;
  }
  setupFile.reset();
  DoorValues door = DefaultDoorValues();

  RunEnd end;
  if (EqualsIgnoringCase(mode, "PCBOARD2")) {
    end = ConvertPcboard(setup.doorFilePath, second, door, out);
  } else if (EqualsIgnoringCase(mode, "GTUSER")) {
    end = ConvertGtUser(setup.doorFilePath, second, door, out);
  } else {
    end = ConvertLineMapped(setup, door, out);
  }
  if (end) return *end;

  if (WriteDoorFile(door) != DoorFileResult::kWritten) {
    out.Line("Unable to write to DOORFILE.KV, aborting.");
    return 1;
  }
  out.Line("Done!");
  return 0;
}

}  // namespace qn::kvdoor

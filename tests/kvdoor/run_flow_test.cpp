// The command line and every way a run can end.
#include <gtest/gtest.h>

#include "kvdoor_cases.h"

namespace kvtest {
namespace {

// Expected standard output for every help form; each help case also expects exit code 0.
const std::string kHelp =
    "KVDOOR 3.1 converts a BBS door file into the Kelvane door format\n"
    "in DOORFILE.KV; the format is:\n"
    "\n"
    "  line 1: name/handle of user\n"
    "  line 2: ANSI status (1=yes,0=no,-1=unknown)\n"
    "  line 3: IBM character set (1=yes,0=no,-1=unknown)\n"
    "  line 4: Screen height (0=unknown)\n"
    "  line 5: Baud rate (required!)\n"
    "  line 6: COM port (required!, 0=local)\n"
    "  line 7: Time limit (in minutes; -1=no limit)\n"
    "KVDOOR 3.1 can take a command line argument being the setup file\n"
    "to replace SETUP.KV.  This may be useful for multinode systems.\n"
    "To use this option, run KVDOOR -f \xC2\xAB" "filename" "\xC2\xBB (-f must be the FIRST\n"
    "argument, and the filename must the be SECOND argument, separated\n"
    "by a space.)\n";


// Second line of standard output whenever a setup file cannot be opened, whether SETUP.KV or the
// one named by -f.
const std::string kSetupMissing = "Please run your game installation program.\n";
// Output after the banner when PCBOARD2 comes without a COM port argument.
const std::string kPcboardUsage =
    "Format for using PC-Board KVDOOR:\n  KVDOOR PCBOARD2 \xC2\xAB" "comport" "\xC2\xBB\nwhere comport is from 0 to 8.\n";
// Counterpart of kPcboardUsage for GTUSER, which the cases below also accept in lower case.
const std::string kGtUsage =
    "Format for using GT KVDOOR:\n  KVDOOR GTUSER \xC2\xAB" "comport" "\xC2\xBB\nwhere comport is from 0 to 8.\n";
const std::string kDropMissing =
    "File not found:  DROP.TXT\nSETUP.KV claims that it is your door file.\nHave you run the game's setup program?\n";
const std::string kVital =
    "SETUP.KV is missing vital information:\n The minimum is line 2 [name], 7 [baud], and 8 [comport].\n";

// The reasons on standard error, for the sysop's log.
std::string CannotOpen(const std::string& what, const std::string& why) {
  // Standard-error line for a path that cannot be opened: `what` names the path and its role,
  // `why` is the reason text, e.g. CannotOpen("the setup file SETUP.KV", kNoSuchFile).
  return "kvdoor: cannot open " + what + ": " + why + "\n";
}
// Reason texts expected for a missing path and for a path that is a folder.
const std::string kNoSuchFile = "No such file or directory";
const std::string kIsAFolder = "Is a directory";
// The parenthesis names the setup file actually read, so after -f NODE1.KV it says NODE1.KV.
const std::string kDropMissingWhy = CannotOpen("the drop file DROP.TXT (line 1 of SETUP.KV)", kNoSuchFile);
// Standard error for every missing-vital-information case, whichever of the three lines is absent.
const std::string kVitalWhy =
    "kvdoor: the setup file SETUP.KV must give the drop file's lines of the name, baud rate and COM port on its "
    "lines 2, 7 and 8\n";

// A small drop file that every conversion path can read.
const std::string kDrop = DosLines({"COM2", "2400", "JOHN", "DOE", "GR", "24", "45"});
const std::string kSetup = SetupFile("DROP.TXT", {3, 4, 5, 5, 6, 2, 1, 7});
// What DOORFILE.KV must hold after a successful run from kDrop and kSetup; "GR" counts as yes for
// both ANSI and IBM.
const std::string kConverted = DoorFile({.name = "JOHN DOE", .ansi = 1, .ibm = 1, .page = 24, .baud = 2400, .com = 2, .minutes = 45});
// An earlier caller's door file; cases that create it and expect this same text check that a
// failed or help-only run leaves it untouched.
const std::string kOldDoorText = "OLD CALLER\r\nstays as it was\r\n";

using File = std::pair<std::string, std::string>;
// Path and contents pairs placed in the test folder before a run.
const File kSetupFile{"SETUP.KV", kSetup};
const File kDropFile{"DROP.TXT", kDrop};
const File kOldDoorFile{"DOORFILE.KV", kOldDoorText};

// Parameterized over RunCase; ExpectRun runs the program and compares what each case gives.
class RunFlow : public testing::TestWithParam<RunCase> {};
// One test body serves every case listed below.
TEST_P(RunFlow, GivesItsOutputExitCodeAndDoorFile) { ExpectRun(GetParam()); }

// Each RunCase gives a test name, files to create, folders to create, the arguments, expected
// standard output, exit code, and the expected door file text or std::nullopt; an eighth field,
// when given, is the expected standard error. Help words count only as the first argument, so "x
// HELP" converts. A -f file that cannot be opened ends the run with exit 1 instead of falling back
// to SETUP.KV. Control bytes in names are shown as \x escapes. The setup file is checked before
// the mode, and the drop file before the vital lines.
INSTANTIATE_TEST_SUITE_P(
    Kvdoor, RunFlow,
    testing::Values(
        // Help: any letter case, nothing opened or written.
        RunCase{"HelpUpper", {kSetupFile, kDropFile}, {}, {"HELP"}, kHelp, 0, std::nullopt},
        RunCase{"HelpLower", {kSetupFile, kDropFile}, {}, {"help"}, kHelp, 0, std::nullopt},
        RunCase{"HelpMixed", {}, {}, {"Help"}, kHelp, 0, std::nullopt},
        RunCase{"HelpQuestionMark", {}, {}, {"?"}, kHelp, 0, std::nullopt},
        RunCase{"HelpDashQuestionMark", {}, {}, {"-?"}, kHelp, 0, std::nullopt},
        RunCase{"HelpSlashQuestionMark", {kOldDoorFile}, {}, {"/?", "x"}, kHelp, 0, kOldDoorText},
        // The Unix forms: a caller playing keeps the door file.
        RunCase{"HelpDoubleDash", {kSetupFile, kDropFile, kOldDoorFile}, {}, {"--help"}, kHelp, 0, kOldDoorText},
        RunCase{"HelpDashH", {kSetupFile, kDropFile, kOldDoorFile}, {}, {"-h"}, kHelp, 0, kOldDoorText},
        RunCase{"Version", {kSetupFile, kDropFile, kOldDoorFile}, {}, {"--version"}, "kvdoor " KVDOOR_VERSION "\n", 0,
                kOldDoorText},
        RunCase{"HelpAsSecondArgumentConverts", {kSetupFile, kDropFile}, {}, {"x", "HELP"}, kDone, 0, kConverted},

        // -f and the choice of setup file.
        RunCase{"DashFAloneNoBanner", {kSetupFile, kDropFile}, {}, {"-f"},
                "ERROR:  KVDOOR -f \xC2\xAB" "filename" "\xC2\xBB\nMissing filename\n", 1, std::nullopt,
                "kvdoor: -f needs the name of a setup file after it\n"},
        RunCase{"DashFNamesSetup", {{"NODE1.KV", kSetup}, kDropFile}, {}, {"-f", "NODE1.KV"}, kDone, 0, kConverted},
        RunCase{"UpperDashFNamesSetup", {{"NODE1.KV", kSetup}, kDropFile}, {}, {"-F", "NODE1.KV"}, kDone, 0, kConverted},
        // A -f file that cannot be opened ends the run: SETUP.KV would name another
        // node's drop file, and the caller would play under another caller's name.
        RunCase{"DashFMissingNeverFallsBack", {kSetupFile, kDropFile, kOldDoorFile}, {}, {"-f", "NODE9.KV"},
                kBanner + "File not found:  NODE9.KV.\n" + kSetupMissing, 1, kOldDoorText,
                CannotOpen("the setup file NODE9.KV", kNoSuchFile)},
        RunCase{"DashFFolderNeverFallsBack", {kSetupFile, kDropFile}, {"NODE9.KV"}, {"-f", "NODE9.KV"},
                kBanner + "File not found:  NODE9.KV.\n" + kSetupMissing, 1, std::nullopt,
                CannotOpen("the setup file NODE9.KV", kIsAFolder)},
        RunCase{"DashFMissingAndNoSetup", {kDropFile}, {}, {"-f", "NODE9.KV"},
                kBanner + "File not found:  NODE9.KV.\n" + kSetupMissing, 1, std::nullopt,
                CannotOpen("the setup file NODE9.KV", kNoSuchFile)},
        // Bytes from outside cannot steer the terminal that shows the messages.
        RunCase{"DashFNameWithEscapeShownEscaped", {}, {}, {"-f", "N\x1B[2J\x9B" "1\xC3\xA9.KV"},
                kBanner + "File not found:  N\\x1B[2J\\x9B1\xC3\xA9.KV.\n" + kSetupMissing, 1, std::nullopt,
                CannotOpen("the setup file N\\x1B[2J\\x9B1\xC3\xA9.KV", kNoSuchFile)},

        // No setup file at all: reported before the mode is looked at.
        RunCase{"NoSetupFile", {kDropFile}, {}, {}, kBanner + "File not found:  SETUP.KV.\n" + kSetupMissing, 1,
                std::nullopt, CannotOpen("the setup file SETUP.KV", kNoSuchFile)},
        RunCase{"SetupIsFolder", {kDropFile}, {"SETUP.KV"}, {}, kBanner + "File not found:  SETUP.KV.\n" + kSetupMissing,
                1, std::nullopt, CannotOpen("the setup file SETUP.KV", kIsAFolder)},
        RunCase{"PcboardAloneWithoutSetup", {}, {}, {"PCBOARD2"},
                kBanner + "File not found:  SETUP.KV.\n" + kSetupMissing, 1, std::nullopt,
                CannotOpen("the setup file SETUP.KV", kNoSuchFile)},
        RunCase{"GtuserAloneWithoutSetup", {}, {}, {"GTUSER"},
                kBanner + "File not found:  SETUP.KV.\n" + kSetupMissing, 1, std::nullopt,
                CannotOpen("the setup file SETUP.KV", kNoSuchFile)},

        // Usage of the two direct modes.
        RunCase{"PcboardWithoutComPort", {kSetupFile, {"DROP.TXT", PcboardRecord("2400", "JOHN", '1')}}, {},
                {"PCBOARD2"}, kBanner + kPcboardUsage, 1, std::nullopt,
                "kvdoor: PCBOARD2 needs the caller's COM port as its second argument\n"},
        RunCase{"GtuserWithoutComPort", {kSetupFile, {"DROP.TXT", "1 JOHN DOE x 2400\r\n"}, kOldDoorFile}, {},
                {"gtuser"}, kBanner + kGtUsage, 1, kOldDoorText,
                "kvdoor: GTUSER needs the caller's COM port as its second argument\n"},

        // The source cannot be read.
        RunCase{"PcboardRecordMissing", {kSetupFile, kOldDoorFile}, {}, {"PCBOARD2", "1"},
                kBanner + "Error reading PCBoard.SYS.\n Expecting 128 bytes!\n", 1, kOldDoorText,
                "kvdoor: cannot read the PCBoard record DROP.TXT (line 1 of SETUP.KV): " + kNoSuchFile +
                    "\n"},
        RunCase{"DropFileMissing", {kSetupFile}, {}, {}, kBanner + kDropMissing, 1, std::nullopt, kDropMissingWhy},
        RunCase{"DropFileIsFolder", {kSetupFile, kOldDoorFile}, {"DROP.TXT"}, {}, kBanner + kDropMissing, 1,
                kOldDoorText, CannotOpen("the drop file DROP.TXT (line 1 of SETUP.KV)", kIsAFolder)},
        // Standard output names SETUP.KV whatever the setup file; the reason names the real one.
        RunCase{"DropFileMissingNamesSetupKvAfterDashF", {{"NODE1.KV", kSetup}}, {}, {"-f", "NODE1.KV"},
                kBanner + kDropMissing, 1, std::nullopt,
                CannotOpen("the drop file DROP.TXT (line 1 of NODE1.KV)", kNoSuchFile)},
        RunCase{"DropPathWithControlBytesShownEscaped", {{"SETUP.KV", SetupFile("D\x1B]0;x\x07\x7F", {1, 0, 0, 0, 0, 1, 1, 0})}},
                {}, {},
                kBanner + "File not found:  D\\x1B]0;x\\x07\\x7F\nSETUP.KV claims that it is your door file.\n"
                          "Have you run the game's setup program?\n",
                1, std::nullopt, CannotOpen("the drop file D\\x1B]0;x\\x07\\x7F (line 1 of SETUP.KV)", kNoSuchFile)},
        RunCase{"EmptySetupFileGivesEmptyPath", {{"SETUP.KV", ""}}, {}, {},
                kBanner + "File not found:  \nSETUP.KV claims that it is your door file.\n"
                          "Have you run the game's setup program?\n",
                1, std::nullopt, CannotOpen("the drop file  (line 1 of SETUP.KV)", kNoSuchFile)},

        // Missing vital information, tested after the drop file.
        RunCase{"OnlyPathAndNameLine", {{"SETUP.KV", DosLines({"DROP.TXT", "3"})}, kDropFile}, {}, {},
                kBanner + kVital, 1, std::nullopt, kVitalWhy},
        RunCase{"NoComLine", {{"SETUP.KV", SetupFile("DROP.TXT", {3, 4, 5, 5, 6, 2, 0, 7})}, kDropFile}, {}, {},
                kBanner + kVital, 1, std::nullopt, kVitalWhy},
        RunCase{"NoBaudLine", {{"SETUP.KV", SetupFile("DROP.TXT", {3, 4, 5, 5, 6, 0, 1, 7})}, kDropFile}, {}, {},
                kBanner + kVital, 1, std::nullopt, kVitalWhy},
        RunCase{"DropMissingReportedBeforeVital", {{"SETUP.KV", DosLines({"DROP.TXT"})}}, {}, {},
                kBanner + kDropMissing, 1, std::nullopt, kDropMissingWhy},

        // The door file cannot be created.
        RunCase{"DoorFileIsFolder", {kSetupFile, kDropFile}, {"DOORFILE.KV"}, {},
                kBanner + "Unable to write to DOORFILE.KV, aborting.\n", 1, std::nullopt,
                "kvdoor: cannot write DOORFILE.KV: " + kIsAFolder + "\n"},

        // Conversions that succeed.
        RunCase{"NoArguments", {kSetupFile, kDropFile}, {}, {}, kDone, 0, kConverted},
        RunCase{"UnknownFirstArgument", {kSetupFile, kDropFile}, {}, {"NODE1", "SETUP2.KV"}, kDone, 0, kConverted},
        RunCase{"OldDoorFileReplacedWhole", {kSetupFile, kDropFile, {"DOORFILE.KV", std::string(4000, 'x')}}, {},
                {}, kDone, 0, kConverted},
        RunCase{"PcboardLowerCaseWithThirdArgument", {kSetupFile, {"DROP.TXT", PcboardRecord("9600", "JOHN", '1')}},
                {}, {"pcboard2", "3", "extra"}, kDone, 0, DoorFile({.name = "JOHN", .ansi = 1, .baud = 9600, .com = 3})}),
    CaseName());

}  // namespace
}  // namespace kvtest

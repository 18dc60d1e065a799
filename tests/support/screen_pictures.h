// The picture of every screen family, whole, as its unit test arranges it: the one unit
// test of each family compares the screen with it, and the end-to-end tests that reach the
// screen compare the same picture (PartOf: the window they drive). A layout change is
// mended here, once, and fails these tests alone; every other test reads its places from
// the screens' headers.
#pragma once

#include "config/game_reset.h"
#include "config/names_editor.h"
#include "screen_picture.h"
#include "shell/main_menu.h"
#include "ui/exit_handling.h"

namespace qn::testing_support {

// The main menu as the program opens it (ShellTest.MenuLayoutWhileWaitingForAKey).
inline constexpr Picture kMainMenuPicture{"the main menu", kWholeScreen, R"(
╔═══════════════════════Quenlor Utility System═══════════════════════╗
║                                                ╔═════════Main Menu══════════╗
║                                                ║Reset Quenlor 6             ║
║                                                ║Edit QN6 Parameters         ║
║                                                ║Quenlor Full-Editor         ║
║                                                ║Quit                        ║
║                                                ║                            ║
║                                                ║                            ║
║                                                ║                            ║
║                                                ║                            ║
║                                                ║                            ║
║                                                ╚════════════════════════════╝
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
╚════════════════════════════════════════════════════════════════════╝




)"};

// The reset's question, nothing typed (GameReset.TheQuestionWaitsForYOrNAndEchoesNothingElse).
inline constexpr Picture kResetQuestionPicture{"the reset's question", WithFrame(kResetWindow), R"(
╔════════════════════════Quenlor Reset System════════════════════════╗
║Reset Quenlor 6? [y/N]                                              ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
║                                                                    ║
╚════════════════════════════════════════════════════════════════════╝
)"};

// The settings editor of the reset, its summary and menu (SettingsEditor.SummaryAndMenuAreShownAgainAfterEscape).
inline constexpr Picture kSettingsEditorPicture{"the settings editor", {kResetWindow.left, kResetWindow.top, 80, kResetWindow.bottom + 1}, R"(
Turns Per Day     : 5                                ╔═══════Main Menu═══════╗
Protection Turns  : 15                               ║Turns per Day          ║
Market Land       : 1000                             ║Turns Of Protection    ║
Land Creation     : 5                                ║Market Land            ║
Food Market Name  : The Inter-Planetary Food Market  ║Land Creation          ║
Bank Name         : The Inter-Planetary Bank         ║Bank Interest          ║
Bank Interest     : 10                               ║Attacks per Day        ║
Attacks per Day   : 2                                ║Coverts per Day        ║
Coverts per Day   : 10                               ║Edit Strings           ║
                                                     ║Save & Quit            ║
                                                     ║ABORT!                 ║
                                                     ╚═══════════════════════╝
                                                                    ║
                                                                    ║
                                                                    ║
                                                                    ║
                                                                    ║
                                                                    ║
                                                                    ║
════════════════════════════════════════════════════════════════════╝
)"};

// The names editor (NamesEditor.ShowsSixteenNamesAndItsMenu), and its prompt for the first
// item with "Abc" typed (NamesEditor.PromptAndStringWindow).
inline constexpr Picture kNamesEditorPicture{"the names editor", {1, 1, 80, kNamesWindow.bottom + 1}, R"(
╔═══════════════════Quenlor Names Editor═══════════════════╗═════════╗
║Food Market Name  : The Inter-Planetary Food Ma╔══════════Main Menu══════════╗
║Bank Name         : The Inter-Planetary Bank   ║Food Market Name             ║
║Weak Force Name   : Soldiers                   ║Bank Name                    ║
║Offensive Name    : Warbirds                   ║Weak Force Name              ║
║Defensive Name    : Satellites                 ║Offensive Force Name         ║
║Strong Force Name : KV Elite Forces            ║Defensive Force Name         ║
║Covert Agent Name : Intelligence Agents        ║Strong Force Name            ║
║Nuclear Name      : Nuclear Weapon             ║Covert Agents Name           ║
║Chemical Name     : Chemical Weapon            ╚═════════════════════════════╝
║Biological Name   : Biological Weapon                     ║         ║
║Money Ter. #1 Name: Markets                               ║         ║
║Money Ter. #2 Name: Mines                                 ║         ║
║Money Ter. #3 Name: Tourist Sites                         ║         ║
║Industrial Name   : Industries                            ║         ║
║Urban Name        : Cities                                ║         ║
║Food Name         : Farms                                 ║         ║
║                                                          ║         ║
║                                                          ║         ║
║                                                          ║         ║
║                                                          ║═════════╝
║                                                          ║
║                                                          ║
╚══════════════════════════════════════════════════════════╝
)"};
// The region is WithFrame(kNamesPrompt): one column and one row beyond the prompt's text area on
// each side, so the single-line border is compared too. The eight rows are the top border, six
// text rows and the bottom border. The text area is 61 columns wide, the width of the border's top
// row less its two corners. The prompt fills those 61 columns and breaks there mid-word: "Set New
// Name of Food Market " (28) plus "[Default = " (11) plus "The Inter-Planetary Fo" (22) is 61, and
// "od Market]" goes on the next row.
inline constexpr Picture kNamesPromptPicture{"the names editor's prompt", WithFrame(kNamesPrompt), R"(
┌──────────────────────Edit Setup Window──────────────────────┐
│Set New Name of Food Market [Default = The Inter-Planetary Fo│
│od Market]                                                   │
│                                                             │
│                                                             │
│                                                             │
│                                                             │
└─────────────────────────────────────────────────────────────┘
)"};

// The error report over the main window (ExitTest.ReportRowsAndAttributesOverTheOpenWindows).
inline constexpr Picture kErrorReportPicture{"the error report", {kReportLeft, kReportTop, kReportRight, kReportBottom}, R"(
Error report
Error code=101.
Error address=$0012:00A4.
Disk write error.
Report error to your programmer.





)"};

// The notice of a terminal too small, at 30x10 (AnsiWriterTest.SizeNoticeNamesBothSizesAndFitsTheWidth).
inline constexpr Picture kSizeNoticePicture{"the too-small notice", {1, 1, 30, 10}, R"(
QNUTILS needs a terminal of at
least 80x25; this one is
30x10. Please enlarge it.







)"};

}  // namespace qn::testing_support

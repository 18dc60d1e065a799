// Whole runs of QNUTILS from its main menu, driven by a key script, in a fresh game
// directory at a fixed date and time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "data_test_support.h"
#include "screen_picture.h"
#include "platform/headless_terminal.h"
#include "platform/machine.h"
#include "platform/snapshot.h"
#include "app/app.h"
#include "shell/main_menu.h"
#include "ui/exit_handling.h"

namespace qn::testing_support {

// 1 March 1996, 06:00:00: game day 2253.25 (see game_files.h).
inline DateTime FixedTestClock() { return DateTime{1996, 3, 1, 6, 0, 0, 0}; }

// Menu items are picked from the top, whatever the bar's place: Home, Down n-1 times, Enter.
inline void Pick(HeadlessTerminal& term, int item) {
  term.Press(keys::Home);
  for (int i = 1; i < item; ++i) term.Press(keys::Down);
  term.Press(keys::Enter);
}

// A typed line and Enter.
inline void Line(HeadlessTerminal& term, std::string_view text) {
  term.Type(text);
  term.Press(keys::Enter);
}

// Main menu items.
enum MainItem { kReset = 1, kNamesEditor = 2, kFullEditor = 3, kQuit = 4 };
// Settings menu items (in the reset).
enum SettingsItem {
  kTurns = 1, kProtection, kMarketLand, kLandCreation, kBankInterest, kAttacks, kCoverts,
  kEditStrings, kSaveAndQuit, kAbort
};

struct ProgramRun {
  TempDir dir;
  HeadlessTerminal term;
  Machine m{term, 3, FixedTestClock};
  App app{m, DosFiles(dir.path())};

  // The whole program; its exit code.
  int Run() {
    return RunProgram(m, [&] { MainProgram(app); });
  }
  // The program until it waits for a key the script does not give; what the sysop sees
  // then is screen().
  void RunUntilWaiting() { EXPECT_THROW(MainProgram(app), ScriptExhausted); }

  const uint8_t* screen() const { return term.lastFrame().cells.data(); }
  std::string Row(int row, int left = 1, int right = kScreenCols) const { return RowText(screen(), row, left, right); }
  // Line n of the error report (1: its title), without the blanks after it.
  std::string ReportLine(int n) const {
    const std::string line = Row(kReportTop + n - 1, kReportLeft, kReportRight);
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }

  Bytes File(const std::string& name) const { return ReadBytes(dir / name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
  // Every file of the game directory with its bytes. The game lock's folder (KVDOOR.LCK)
  // stays once made, as the door's always did; the change log, which every change adds
  // to, has tests of its own.
  std::map<std::string, Bytes> Files() const {
    std::map<std::string, Bytes> all;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      if (!entry.is_directory() && entry.path().filename() != "CHANGES.LOG")
        all[entry.path().filename().string()] = ReadBytes(entry.path());
    return all;
  }
};

}  // namespace qn::testing_support

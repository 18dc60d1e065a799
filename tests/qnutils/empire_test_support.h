// For the empire editor's tests: a game directory as a reset leaves it, raw reading and
// patching of its files by offset, the key strokes of the editor's screens, and the
// message record a notice must be, built from the layout.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "data/empire_record.h"
#include "data/game_state.h"
#include "data/names_record.h"
#include "data/settings_record.h"
#include "data_test_support.h"
#include "platform/headless_terminal.h"
#include "platform/machine.h"
#include "shell/app.h"
#include "shell/main_menu.h"
#include "ui/exit_handling.h"

namespace qn::empire_testing {

using testing_support::Bytes;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

constexpr std::size_t kEmpireSize = 1134;
constexpr std::size_t kMessageSize = 1731;
constexpr std::size_t kReportSize = 1220;

// 1 March 1996, 06:00:00: game day 2253.25.
inline DateTime FixedClock() { return DateTime{1996, 3, 1, 6, 0, 0, 0}; }
inline const Bytes kToday{0x8C, 0x00, 0x00, 0x00, 0xD4, 0x0C};      // 2253.25
inline const Bytes kYesterday{0x8C, 0x00, 0x00, 0x00, 0xC4, 0x0C};  // 2252.25

inline std::size_t Slot(char letter) { return static_cast<std::size_t>(letter - 'A') * kEmpireSize; }

inline Bytes Long(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}
inline Bytes Short(int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
}
// A counted string's length byte and characters; the bytes behind are not part of it.
inline Bytes Counted(const std::string& text) {
  Bytes b(1 + text.size());
  b[0] = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), b.begin() + 1);
  return b;
}
inline void Put(Bytes& file, std::size_t offset, const Bytes& value) {
  std::copy(value.begin(), value.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}
inline Bytes At(const Bytes& file, std::size_t offset, std::size_t width) {
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
               file.begin() + static_cast<std::ptrdiff_t>(offset + width));
}

// What an edit notice says: the item and the empire name each between 0x0B and 0x07.
inline std::string Notice(const std::string& item, const std::string& empireName) {
  return std::string("Someone has edited the ") + '\x0B' + item + '\x07' + " of " + '\x0B' + empireName + '\x07';
}

// The message record of a notice: kind 0x40, origin -1, the slot ids, the text in line 1
// over 80 spaces, "/S" in line 2, 80 spaces in the other lines, stamped today.
inline Bytes NoticeRecord(const std::string& text, const std::array<int32_t, 25>& slotIds) {
  Bytes r(kMessageSize, 0);
  r[0] = 0x40;
  Put(r, 1, Long(-1));
  for (std::size_t i = 0; i < 25; ++i) Put(r, 5 + 4 * i, Long(slotIds[i]));
  for (std::size_t n = 0; n < 20; ++n) {
    r[105 + 81 * n] = 80;
    std::fill_n(r.begin() + static_cast<std::ptrdiff_t>(106 + 81 * n), 80, ' ');
  }
  Put(r, 105, Counted(text.substr(0, 80)));
  Put(r, 186, Counted("/S"));
  Put(r, 1725, kToday);
  return r;
}

// Slot ids after a reset: the computer empire in 'A', every other slot empty.
inline std::array<int32_t, 25> ResetSlotIds() {
  std::array<int32_t, 25> ids{};
  ids.fill(-1);
  ids[0] = 0;
  return ids;
}

inline Bytes MessageAt(const Bytes& file, std::size_t index) { return At(file, index * kMessageSize, kMessageSize); }

// One run of QNUTILS on a game directory of its own.
struct GameRun {
  TempDir dir;
  HeadlessTerminal term;
  Machine m{term, 3, FixedClock};
  App app{m, DosFiles(dir.path())};

  // The files as a reset leaves them, and their bytes, to patch before the run and to
  // compare with afterwards.
  Bytes names, empires, settings;

  GameRun() {
    GameState reset{DosFiles(dir.path())};
    reset.currentGameDay = app.game.currentGameDay;
    DefaultNamesRecord(reset.names);
    SaveNamesRecord(reset);
    CreateEmpireFile(reset);
    CreateSettingsFile(reset);
    names = ReadBytes(dir / "QN6REG.DAT");
    empires = ReadBytes(dir / "EMPIRES.QN");
    settings = ReadBytes(dir / "GAMESET.QN");
  }

  // Writes the patched bytes back before the run.
  void WriteGame() {
    WriteBytes(dir / "QN6REG.DAT", names);
    WriteBytes(dir / "EMPIRES.QN", empires);
    WriteBytes(dir / "GAMESET.QN", settings);
  }
  void PutInUse(char slot, int32_t playerId, const std::string& user, const std::string& empire) {
    Put(empires, Slot(slot) + 62, Long(playerId));
    Put(empires, Slot(slot) + 0, Counted(user));
    Put(empires, Slot(slot) + 31, Counted(empire));
  }

  // Key strokes, from the main menu on.
  void OpenEditor() { term.Press({keys::Down, keys::Down, keys::Enter}); }
  void Down(int n) {
    for (int i = 0; i < n; ++i) term.Press(keys::Down);
  }
  // "Select Empire", then the nth entry of the list.
  void PickEntry(int n) {
    term.Press(keys::Enter);
    Down(n - 1);
    term.Press(keys::Enter);
  }
  // Item n of an item menu, wherever its bar stands.
  void Item(int n) {
    term.Press(keys::Home);
    Down(n - 1);
    term.Press(keys::Enter);
  }
  void Line(const std::string& text) {
    term.Type(text);
    term.Press(keys::Enter);
  }
  void EndProgram() { term.Press({keys::Down, keys::Enter}); }
  void Quit() { term.Press({keys::Down, keys::Down, keys::Down, keys::Enter}); }
  // From the edit screen back to the main menu, and out.
  void DoneEndAndQuit() {
    Item(1);
    EndProgram();
    Quit();
  }

  int RunToEnd() { return RunProgram(m, [&] { MainProgram(app); }); }
  // Runs until the script runs out, for a look at the screen the sysop sees then.
  void RunToScreen() { EXPECT_THROW(MainProgram(app), ScriptExhausted); }
  const uint8_t* Screen() const { return term.lastFrame().cells.data(); }

  Bytes File(const std::string& name) const { return ReadBytes(dir / name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
};

struct EmpireEditorTest : ::testing::Test, GameRun {};

}  // namespace qn::empire_testing

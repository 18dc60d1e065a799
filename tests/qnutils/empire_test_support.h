// For the empire editor's tests: a game directory as a reset leaves it, the key strokes
// of the editor's screens, and whole runs of the program on it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "data/empire_record.h"
#include "data/game_state.h"
#include "data/names_record.h"
#include "data/settings_record.h"
#include "game_files.h"
#include "program_test_support.h"

namespace qn::empire_testing {

using namespace expected;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;
// Screens as pictures, places from the screens' headers.
using testing_support::Inside;
using testing_support::kWholeScreen;
using testing_support::Legend;
using testing_support::PageShows;
using testing_support::PageShowsColours;
using testing_support::Region;
using testing_support::RowOf;
using testing_support::WithFrame;

// Slot ids after a reset: the computer empire in 'A', every other slot empty.
inline std::array<int32_t, 25> ResetSlotIds() {
  std::array<int32_t, 25> ids{};
  ids.fill(-1);
  ids[0] = 0;
  return ids;
}

inline Bytes MessageAt(const Bytes& file, std::size_t index) { return At(file, index * kMessageSize, kMessageSize); }

// One run of QNUTILS on a game directory of its own.
struct GameRun : testing_support::ProgramRun {
  // The files as a reset leaves them, and their bytes, to patch before the run and to
  // compare with afterwards.
  Bytes names = DefaultNamesFile();
  Bytes empires = NewEmpiresFile(5, 2, 10);
  Bytes settings = NewGamesetFile(1000);

  GameRun() { WriteGame(); }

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
  void Line(const std::string& text) { testing_support::Line(term, text); }
  void EndProgram() { term.Press({keys::Down, keys::Enter}); }
  void Quit() { term.Press({keys::Down, keys::Down, keys::Down, keys::Enter}); }
  // From the edit screen back to the main menu, and out.
  void DoneEndAndQuit() {
    Item(1);
    EndProgram();
    Quit();
  }

  int RunToEnd() { return RunProgram(m, [&] { MainProgram(app); }); }
  // A run that ends with "Quit" having used every key.
  void RunToQuit() {
    EXPECT_EQ(RunToEnd(), 0);
    EXPECT_EQ(term.keysLeft(), 0u);
  }
  // Slot A's items along the path (a count editor's row after its editor item), the line
  // typed there, then "Done" back to the editor, "End Program" and "Quit".
  void EditSlotAAndQuit(std::initializer_list<int> path, const std::string& typed) {
    OpenEditor();
    PickEntry(1);
    for (int item : path) Item(item);
    Line(typed);
    for (std::size_t i = 1; i < path.size(); ++i) Item(1);
    DoneEndAndQuit();
    RunToQuit();
  }
  // Runs until the script runs out, for a look at the screen the sysop sees then.
  void RunToScreen() { RunUntilWaiting(); }
  const uint8_t* Screen() const { return screen(); }
};

struct EmpireEditorTest : ::testing::Test, GameRun {};

}  // namespace qn::empire_testing

// Loading and saving GAMESET.QN and EMPIRES.QN, the missing-file stop and ERRORS.LOG.
#include <gtest/gtest.h>

#include <cerrno>

#include "data/event_files.h"
#include "data/game_data.h"
#include "data/new_game.h"
#include "data/game_state.h"
#include "data_test_support.h"
#include "platform/headless_terminal.h"
#include "platform/machine.h"
#include "platform/snapshot.h"

namespace qn {
namespace {

using namespace testing_support;

const std::string kSettingsScreenLine = "One of your Datafiles is missing!!  [GAMESET.QN]  Please run";
const std::string kEmpiresScreenLine = "One of your Datafiles is missing!!  [EMPIRES.QN]  Please run";
const std::string kSecondScreenLine = "QNUTILS and reset the game.";
const std::string kSettingsLogLine = "GAMESET.QN missing!!  *FATAL ERROR* Run QNUTILS and Reset\r\n";
const std::string kEmpiresLogLine = "EMPIRES.QN missing!!  *FATAL ERROR*  Run QNUTILS and Reset\r\n";

struct GameDataTest : ::testing::Test {
  TempDir dir;
  GameState state{DosFiles{dir.path()}};
  HeadlessTerminal term;
  Machine machine{term};
  std::vector<std::string> opened;  // every open and create, in order

  void SetUp() override {
    state.currentGameDay = Real48::FromDouble(1200.75);
    state.files.inject = [this](FileOp op, std::string_view name) {
      if (op == FileOp::Open || op == FileOp::Create) opened.emplace_back(name);
      return 0;
    };
    machine.console.Window(1, 10, 80, 14);
    machine.console.GotoXY(1, 2);
  }

  // A game as a reset leaves it.
  void MakeGame() {
    DefaultNamesRecord(state.names);
    CreateNewGame(state);
    opened.clear();
  }

  // Runs the load and returns the exit code of the stop, or -1 when it did not stop;
  // the reason it gives is kept in stopReason.
  int LoadStopCode() {
    try {
      LoadGameData(state, machine.console);
    } catch (const ProgramHalt& halt) {
      stopReason = halt.reason;
      return halt.code;
    }
    return -1;
  }
  std::string stopReason;

  std::string ScreenRow(int row) const { return RowText(machine.video.Page(0), row); }
  static std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }
  std::string Log() const {
    const Bytes b = ReadBytes(dir / "ERRORS.LOG");
    return std::string(b.begin(), b.end());
  }
};

TEST_F(GameDataTest, MissingSettingsFileStopsBeforeTheEmpireFile) {
  WriteBytes(dir / "EMPIRES.QN", Bytes(28350, 0));
  EXPECT_EQ(LoadStopCode(), kMissingFileExitCode);
  EXPECT_EQ(ScreenRow(11), Padded(kSettingsScreenLine));  // at the cursor of the window
  EXPECT_EQ(ScreenRow(12), Padded(kSecondScreenLine));
  EXPECT_EQ(machine.console.WhereY(), 4);
  EXPECT_EQ(Log(), kSettingsLogLine);
  EXPECT_EQ(opened, (std::vector<std::string>{"GAMESET.QN", "ERRORS.LOG", "ERRORS.LOG"}));  // append, then create
  EXPECT_EQ(stopReason,
            "GAMESET.QN is missing from the game directory: start a game with \"Reset Quenlor 6\" or `qnutils reset --yes`");
}

TEST_F(GameDataTest, BothMissingGiveTheSettingsStopOnly) {
  EXPECT_EQ(LoadStopCode(), kMissingFileExitCode);
  EXPECT_EQ(ScreenRow(11), Padded(kSettingsScreenLine));
  EXPECT_EQ(Log(), kSettingsLogLine);
}

TEST_F(GameDataTest, MissingEmpireFileIsLoggedAfterWhatTheLogHeld) {
  MakeGame();
  std::filesystem::remove(dir / "EMPIRES.QN");
  WriteBytes(dir / "ERRORS.LOG", BytesOf("earlier line\r\n\x1A"));
  EXPECT_EQ(LoadStopCode(), kMissingFileExitCode);
  EXPECT_EQ(ScreenRow(11), Padded(kEmpiresScreenLine));
  EXPECT_EQ(ScreenRow(12), Padded(kSecondScreenLine));
  EXPECT_EQ(Log(), "earlier line\r\n" + kEmpiresLogLine);
  EXPECT_TRUE(stopReason.starts_with("EMPIRES.QN is missing from the game directory")) << stopReason;
}

TEST_F(GameDataTest, AReadOnlyDataFileCountsAsMissing) {
  MakeGame();
  MakeReadOnly(dir / "GAMESET.QN");
  EXPECT_EQ(LoadStopCode(), kMissingFileExitCode);
  // Nor does the log line, read later by whoever looks after the game.
  EXPECT_EQ(Log(),
            "GAMESET.QN cannot be opened (DOS error 5)!!  *FATAL ERROR*  Check its owner and permissions; do not "
            "reset, the game is in it\r\n");
  // The reason left for the sysop does not send a game that is there to a reset.
  EXPECT_EQ(stopReason,
            "GAMESET.QN cannot be opened for reading and writing (access denied: check its owner and permissions); "
            "the game in it is left as it is");
}

// An EMPIRES.QN of another account, there but not to be opened: the log line, read later
// by whoever looks after the game, names it and does not send them to a reset.
TEST_F(GameDataTest, AnEmpireFileThatCannotBeOpenedIsNotLoggedAsMissing) {
  MakeGame();
  state.files.inject = [](FileOp op, std::string_view name) {
    return op == FileOp::Open && name == "EMPIRES.QN" ? EACCES : 0;
  };
  EXPECT_EQ(LoadStopCode(), kMissingFileExitCode);
  EXPECT_EQ(Log(),
            "EMPIRES.QN cannot be opened (DOS error 5)!!  *FATAL ERROR*  Check its owner and permissions; do not "
            "reset, the game is in it\r\n");
  EXPECT_EQ(Log().find("missing"), std::string::npos);
  EXPECT_EQ(Log().find("Reset"), std::string::npos);
}

TEST_F(GameDataTest, AShortEmpireFileIsAReadErrorWithoutALogLine) {
  MakeGame();
  WriteBytes(dir / "EMPIRES.QN", Bytes(28349, 0));
  EXPECT_EQ(RunErrorOf([&] { LoadGameData(state, machine.console); }), dos::kDiskReadError);
  EXPECT_FALSE(std::filesystem::exists(dir / "ERRORS.LOG"));
}

TEST_F(GameDataTest, LoadRepairsTheMarketAndSaveWritesEmpiresFirst) {
  MakeGame();
  Bytes settings = ReadBytes(dir / "GAMESET.QN");
  StoreLE<int32_t>(settings.data() + 4, -5);
  WriteBytes(dir / "GAMESET.QN", settings);
  Bytes empires = ReadBytes(dir / "EMPIRES.QN");
  empires.resize(28350 + 10, 0x77);  // bytes beyond the table are ignored, and dropped on saving
  WriteBytes(dir / "EMPIRES.QN", empires);

  EXPECT_EQ(LoadStopCode(), -1);
  EXPECT_EQ(state.settings.Get(SettingsRecord::kCurrentMarketLand), 0);
  EXPECT_EQ(LoadLE<int32_t>(ReadBytes(dir / "GAMESET.QN").data() + 4), -5);  // the file is not touched
  EXPECT_EQ(state.empires['A'].Get(EmpireRecord::kUserName), "$COMPUTER$");

  state.empires['B'].Set(EmpireRecord::kPlayerId, 42);
  opened.clear();
  SaveGameData(state);
  // Both staged, then the note of the change that puts them in place together.
  EXPECT_EQ(opened, (std::vector<std::string>{"EMPIRES.QN", "GAMESET.QN", "QNCHANGE.JNL"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "QNCHANGE.JNL"));
  const Bytes savedSettings = ReadBytes(dir / "GAMESET.QN");
  const Bytes savedEmpires = ReadBytes(dir / "EMPIRES.QN");
  ASSERT_EQ(savedSettings.size(), 690u);
  ASSERT_EQ(savedEmpires.size(), 28350u);
  EXPECT_EQ(LoadLE<int32_t>(savedSettings.data() + 4), 0);
  EXPECT_EQ(LoadLE<int32_t>(savedEmpires.data() + 1134 + 62), 42);
}

TEST_F(GameDataTest, AFailedSaveKeepsTheGame) {
  MakeGame();
  LoadGameData(state, machine.console);
  const Bytes settings = ReadBytes(dir / "GAMESET.QN");
  const Bytes empires = ReadBytes(dir / "EMPIRES.QN");
  state.empires['B'].Set(EmpireRecord::kPlayerId, 42);
  state.settings.Set(SettingsRecord::kGameAmountB, 99);

  // A failing disk (a full one would have the files rewritten in place).
  state.files.inject = FailNth(FileOp::Write, "EMPIRES.QN", 1, EIO);
  EXPECT_EQ(RunErrorOf([&] { SaveGameData(state); }), dos::kDiskWriteError);
  EXPECT_EQ(ReadBytes(dir / "EMPIRES.QN"), empires);
  EXPECT_EQ(ReadBytes(dir / "GAMESET.QN"), settings);

  // A read-only settings file: the two files are saved together or not at all, so the
  // empires are not written either.
  state.files.inject = nullptr;
  MakeReadOnly(dir / "GAMESET.QN");
  EXPECT_EQ(RunErrorOf([&] { SaveGameData(state); }), dos::kAccessDenied);
  EXPECT_EQ(ReadBytes(dir / "EMPIRES.QN"), empires);
  EXPECT_EQ(ReadBytes(dir / "GAMESET.QN"), settings);
}

TEST_F(GameDataTest, LogErrorCreatesOrAppendsAndFailsOnAReadOnlyLog) {
  LogError(state.files, "first");
  LogError(state.files, std::string(300, 'x'));  // at most 255 characters reach the line
  EXPECT_EQ(Log(), "first\r\n" + std::string(255, 'x') + "\r\n");

  MakeReadOnly(dir / "ERRORS.LOG");
  EXPECT_EQ(RunErrorOf([&] { LogError(state.files, "lost"); }), dos::kAccessDenied);
}

// The start-up steps the shell runs: the clock once, then the names record.
TEST(StartUp, TheClockIsReadOnceAndEveryStampCarriesIt) {
  TempDir dir;
  GameState state{DosFiles{dir.path()}};
  HeadlessTerminal term;
  int reads = 0;
  Machine machine{term, 3, [&reads] {
                    ++reads;  // every reading is some minutes later
                    return DateTime{1995, 3, 15, 14, static_cast<uint8_t>(30 + 5 * reads), 0, 0};
                  }};
  StartGameClock(state, machine.clock());
  LoadOrCreateNames(state);
  EXPECT_EQ(state.currentGameDay, GameDayOf(1995, 3, 15, 14, 35, 0));
  EXPECT_EQ(ReadBytes(dir / "QN6REG.DAT").size(), 4319u);

  PostNotice(state, "Someone has edited the Food");
  PostNotice(state, "Someone has edited the Tax Rate");
  const Bytes messages = ReadBytes(dir / "MESSAGES.QN");
  ASSERT_EQ(messages.size(), 2u * 1731);
  EXPECT_EQ(Real48::Load(messages.data() + 1725), state.currentGameDay);
  EXPECT_EQ(Real48::Load(messages.data() + 1731 + 1725), state.currentGameDay);
  EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace qn

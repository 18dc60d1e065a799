// The names, settings and empire files as the game reads them, byte for byte.
#include <gtest/gtest.h>

#include <cerrno>

#include "data/event_files.h"
#include "data/new_game.h"
#include "data/game_state.h"
#include "data_test_support.h"

namespace qn {
namespace {

using namespace testing_support;

int32_t LongAt(const Bytes& b, std::size_t off) { return LoadLE<int32_t>(b.data() + off); }
int16_t IntAt(const Bytes& b, std::size_t off) { return LoadLE<int16_t>(b.data() + off); }
Bytes Slice(const Bytes& b, std::size_t off, std::size_t n) { return Bytes(b.begin() + off, b.begin() + off + n); }
bool AllAre(const Bytes& b, std::size_t off, std::size_t n, uint8_t value) {
  const Bytes s = Slice(b, off, n);
  return std::all_of(s.begin(), s.end(), [&](uint8_t x) { return x == value; });
}
Bytes Counted(const std::string& text) {
  Bytes b(text.size() + 1);
  b[0] = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), b.begin() + 1);
  return b;
}

struct DataFileTest : ::testing::Test {
  TempDir dir;
  GameState state{DosFiles{dir.path()}};
  void SetUp() override { state.currentGameDay = Real48::FromDouble(1000.25); }
};

// --- QN6REG.DAT -------------------------------------------------------------------

using NamesFileTest = DataFileTest;

TEST_F(NamesFileTest, AFirstRunWritesTheDefaults) {
  LoadOrCreateNames(state);
  const Bytes file = ReadBytes(dir / "QN6REG.DAT");
  // QN6REG.DAT is 4319 bytes: 1283 zero bytes, then ten bytes of numbers from offset 1283, two
  // 256-byte text fields at 1293 and 1549, six bytes at 1805, fifteen 31-byte name fields from
  // 1811 to 2276, an integer at 2276 and 2041 spaces.
  ASSERT_EQ(file.size(), 4319u);
  EXPECT_TRUE(AllAre(file, 0, 1283, 0));
  // Read as little-endian fields, these are an integer at 1283, which is the turns per day (see
  // the later tests), another integer, a long at 1287 and a final integer at 1291.
  EXPECT_EQ(Slice(file, 1283, 10), (Bytes{5, 0, 15, 0, 0xE8, 0x03, 0, 0, 5, 0}));
  EXPECT_EQ(Slice(file, 1293, 32), Counted("The Inter-Planetary Food Market"));
  EXPECT_EQ(Slice(file, 1549, 25), Counted("The Inter-Planetary Bank"));
  EXPECT_EQ(Slice(file, 1805, 6), (Bytes{10, 0, 2, 0, 10, 0}));
  EXPECT_EQ(Slice(file, 1811, 9), Counted("Soldiers"));
  EXPECT_TRUE(AllAre(file, 1820, 22, 0));  // behind a default text: zeros
  const std::pair<std::size_t, std::string> names[] = {
      {1842, "Warbirds"},       {1873, "Satellites"},      {1904, "KV Elite Forces"},   {1935, "Transports"},
      {1966, "Intelligence Agents"}, {1997, "Nuclear Weapon"}, {2028, "Chemical Weapon"}, {2059, "Biological Weapon"},
      {2090, "Markets"},        {2121, "Mines"},           {2152, "Tourist Sites"},     {2183, "Industries"},
      {2214, "Cities"},         {2245, "Farms"}};
  // Each name field holds a length byte and up to 30 characters, so 1842 + 14 * 31 ends at 2276.
  for (const auto& [offset, text] : names) EXPECT_EQ(Slice(file, offset, text.size() + 1), Counted(text)) << text;
  EXPECT_EQ(Slice(file, 2276, 2), (Bytes{1, 0}));
  EXPECT_TRUE(AllAre(file, 2278, 2041, ' '));
  // The in-memory record must equal the file that was just written, so later saves start from the
  // same bytes.
  EXPECT_EQ(Bytes(state.names.bytes.begin(), state.names.bytes.end()), file);
}

TEST_F(NamesFileTest, AnExistingFileIsReadAndSavedBackByteForByte) {
  Bytes file(4319);
  // The pattern i * 7, cut to a byte, makes every field differ from the defaults, so a
  // byte-for-byte round trip is a real check.
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7);
  file[1293] = 200;  // a 200-character food market name
  WriteBytes(dir / "QN6REG.DAT", file);

  LoadOrCreateNames(state);
  EXPECT_EQ(state.names.Get(NamesRecord::kFoodMarketName).size(), 200u);
  EXPECT_EQ(state.names.Get(NamesRecord::kTurnsPerDay), IntAt(file, 1283));
  SaveNamesRecord(state);
  EXPECT_EQ(ReadBytes(dir / "QN6REG.DAT"), file);

  // A shortened name leaves the tail of the old one behind it.
  state.names.Set(NamesRecord::TerritoryName('B'), "Pit");
  SaveNamesRecord(state);
  Bytes expected = file;
  expected[2121] = 3;
  expected[2122] = 'P', expected[2123] = 'i', expected[2124] = 't';
  EXPECT_EQ(ReadBytes(dir / "QN6REG.DAT"), expected);
}

TEST_F(NamesFileTest, FilesThatCannotBeUsedStopTheProgramAndStayAsTheyWere) {
  // A file of 100 bytes is shorter than the 4319-byte record, so loading stops with a disk read
  // error and does not overwrite it.
  WriteBytes(dir / "QN6REG.DAT", Bytes(100, 9));  // shorter than one record
  EXPECT_EQ(RunErrorOf([&] { LoadOrCreateNames(state); }), dos::kDiskReadError);
  EXPECT_EQ(ReadBytes(dir / "QN6REG.DAT"), Bytes(100, 9));

  WriteBytes(dir / "QN6REG.DAT", Bytes(4319, 9));
  MakeReadOnly(dir / "QN6REG.DAT");  // cannot be opened, and then not created either
  EXPECT_EQ(RunErrorOf([&] { LoadOrCreateNames(state); }), dos::kAccessDenied);
  EXPECT_EQ(ReadBytes(dir / "QN6REG.DAT"), Bytes(4319, 9));
}

TEST_F(NamesFileTest, AFullDiskNeverLeavesAnEmptyOrHalfFile) {
  // Only the first write to QN6REG.DAT fails. The create on a first run must then leave no file at
  // all.
  state.files.inject = FailNth(FileOp::Write, "QN6REG.DAT", 1, ENOSPC);
  EXPECT_EQ(RunErrorOf([&] { LoadOrCreateNames(state); }), dos::kDiskWriteError);
  EXPECT_FALSE(std::filesystem::exists(dir / "QN6REG.DAT"));

  state.files.inject = nullptr;
  LoadOrCreateNames(state);
  const Bytes saved = ReadBytes(dir / "QN6REG.DAT");
  state.names.Set(NamesRecord::kTurnsPerDay, 20);
  // With an existing file, a failed write keeps the saved bytes, including the old turns per day.
  state.files.inject = FailNth(FileOp::Write, "QN6REG.DAT", 1, EIO);
  EXPECT_EQ(RunErrorOf([&] { SaveNamesRecord(state); }), dos::kDiskWriteError);
  EXPECT_EQ(ReadBytes(dir / "QN6REG.DAT"), saved);

  // No room for the copy beside it: the file keeps its size, so it is rewritten in place.
  state.files.inject = FailNth(FileOp::Write, "QN6REG.DAT", 1, ENOSPC);
  // The fault hits only the first write, so the in-place rewrite goes through: no error, and the
  // integer at 1283 becomes 20.
  EXPECT_EQ(RunErrorOf([&] { SaveNamesRecord(state); }), 0);
  EXPECT_EQ(IntAt(ReadBytes(dir / "QN6REG.DAT"), 1283), 20);
}

// --- GAMESET.QN -------------------------------------------------------------------

struct SettingsFileTest : DataFileTest {
  void SetUp() override {
    DataFileTest::SetUp();
    DefaultNamesRecord(state.names);
    // Land creation 7 shows up as the long at offset 58 of the first event in EVENTS.QN.
    state.names.Set(NamesRecord::kLandCreation, 7);
  }
};

TEST_F(SettingsFileTest, AResetWritesTheNewGameAndItsFirstEvent) {
  CreateNewGame(state);
  const Bytes file = ReadBytes(dir / "GAMESET.QN");
  // GAMESET.QN is 690 bytes: longs from 0, a six-byte Real48 at 20, 26 letter longs from 34, 26
  // letter integers from 138 and 500 trailing spaces.
  ASSERT_EQ(file.size(), 690u);
  EXPECT_EQ(Slice(file, 0, 4), (Bytes{0x80, 0x96, 0x98, 0x00}));
  EXPECT_EQ(Slice(file, 4, 4), (Bytes{0xE8, 0x03, 0x00, 0x00}));
  EXPECT_EQ(LongAt(file, 8), 25);
  EXPECT_EQ(Slice(file, 12, 4), (Bytes{0xA0, 0x86, 0x01, 0x00}));
  EXPECT_EQ(LongAt(file, 16), 2);
  // The game day saved at the reset is the fixture's current day, 1000.25.
  EXPECT_EQ(Real48::Load(file.data() + 20), state.currentGameDay);
  EXPECT_EQ(Slice(file, 26, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(LongAt(file, 30), 0);
  const int32_t letterValues[] = {3000, 1500, 1800, 800, 3300, 1200, 900, 100, 500};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(LongAt(file, 34 + 4 * i), letterValues[i]) << char('A' + i);
  // 34 + 36 = 70 is letter J's long; the 68 bytes through 137 cover J to Z.
  EXPECT_TRUE(AllAre(file, 34 + 36, 104 - 36, 0));  // 'J'..'Z' never set in this run
  EXPECT_TRUE(AllAre(file, 138, 52, 0));
  EXPECT_TRUE(AllAre(file, 190, 500, ' '));

  const Bytes events = ReadBytes(dir / "EVENTS.QN");
  // One 285-byte event record. Its last six bytes, at 279, are the Real48 due day.
  ASSERT_EQ(events.size(), 285u);
  EXPECT_EQ(IntAt(events, 0), 1000);
  EXPECT_EQ(LongAt(events, 58), 7);
  const Real48 resetDay = Real48::Load(file.data() + 20);
  const Real48 due = Real48::Load(events.data() + 279);
  // The near check allows for rounding; the exact check below needs the same Real48 division the
  // code uses, so 2/100 is computed in Real48.
  EXPECT_NEAR(due.ToDouble() - resetDay.ToDouble(), 0.02, 1e-9);
  EXPECT_EQ(due, resetDay + Real48::FromLong(2) / Real48::FromLong(100));
}

TEST_F(SettingsFileTest, AResetKeepsWhatWasLoadedBehindTheLettersItSets) {
  // J's long and Z's integer are outside what the reset writes, so they keep these values. A's
  // integer is overwritten with 0.
  state.settings.Set(SettingsRecord::LetterValue('J'), 77);
  state.settings.Set(SettingsRecord::LetterInteger('Z'), -3);
  state.settings.Set(SettingsRecord::LetterInteger('A'), 9);
  CreateNewGame(state);
  const Bytes file = ReadBytes(dir / "GAMESET.QN");
  EXPECT_EQ(LongAt(file, 34 + 4 * 9), 77);
  // 138 + 2 * 25 = 188 is Z's integer.
  EXPECT_EQ(IntAt(file, 138 + 2 * 25), -3);
  EXPECT_EQ(IntAt(file, 138), 0);
}

TEST(SettingsRecord, RepairAfterLoadClearsANegativeMarketOnly) {
  // Every negative value, down to INT32_MIN, becomes 0; zero and positive values pass through.
  for (const auto& [loaded, kept] : {std::pair{-5, 0}, {INT32_MIN, 0}, {0, 0}, {42, 42}}) {
    SettingsRecord r;
    r.Set(SettingsRecord::kCurrentMarketLand, loaded);
    RepairAfterLoad(r);
    EXPECT_EQ(r.Get(SettingsRecord::kCurrentMarketLand), kept) << loaded;
  }
}

// --- EMPIRES.QN -------------------------------------------------------------------

struct EmpireFileTest : DataFileTest {
  void SetUp() override {
    DataFileTest::SetUp();
    DefaultNamesRecord(state.names);
    state.names.Set(NamesRecord::kTurnsPerDay, 20);
    state.names.Set(NamesRecord::kAttacksPerDay, 3);
    // These three settings appear as the integers at 297, 281 and 283 of every empty slot.
    state.names.Set(NamesRecord::kCovertsPerDay, 11);
  }
};

TEST_F(EmpireFileTest, AResetWritesTheComputerEmpireAnd24EmptySlots) {
  CreateNewGame(state);
  const Bytes file = ReadBytes(dir / "EMPIRES.QN");
  // There are 25 records of 1134 bytes: 25 * 1134 = 28350.
  ASSERT_EQ(file.size(), 28350u);
  const auto table = state.empires.ToBytes();
  EXPECT_EQ(file, Bytes(table.begin(), table.end()));  // the table holds what the file holds

  const Bytes computer = Slice(file, 0, 1134);
  EXPECT_EQ(Slice(computer, 0, 11), Counted("$COMPUTER$"));
  // Each name field is 31 bytes, at 0 and at 31: a length byte followed by 30 characters.
  EXPECT_EQ(Slice(computer, 31, 17), Counted("The First Colony"));
  const std::pair<std::size_t, int32_t> computerLongs[] = {
      {62, 0},    {66, 2500}, {70, 100}, {74, 500}, {78, 15},  {82, 95},   {204, 10}, {208, 250}, {215, 15},
      {219, 15},  {223, 15},  {227, 5},  {231, 5},  {235, 3},  {255, 3905}, {259, 100}, {265, 400}, {277, 10000},
      {289, 0},   {293, 16}};
  for (const auto& [offset, value] : computerLongs) EXPECT_EQ(LongAt(computer, offset), value) << offset;

  for (int slot = 1; slot < 25; ++slot) {
    SCOPED_TRACE(char('A' + slot));
    const Bytes r = Slice(file, 1134 * slot, 1134);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[31], 0);
    const std::pair<std::size_t, int32_t> longs[] = {
        {62, -1},  {66, 100}, {70, 0},    {74, 0},    {78, 1},    {82, 75},  {204, 0},  {208, 0},    {215, 1},
        {219, 1},  {223, 1},  {227, 0},   {231, 1},   {235, 0},   {255, 3905}, {259, 0}, {265, 200}, {277, 10000},
        {289, 10000}, {293, 0}, {305, 0}};
    for (const auto& [offset, value] : longs) EXPECT_EQ(LongAt(r, offset), value) << offset;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(IntAt(r, 194 + 2 * i), 20);
    EXPECT_EQ(IntAt(r, 263), 10);
    EXPECT_EQ(IntAt(r, 281), 3);
    EXPECT_EQ(IntAt(r, 283), 11);
    EXPECT_EQ(IntAt(r, 297), 20);
    // Empty slots are stamped one day before the fixture's 1000.25.
    EXPECT_EQ(Real48::Load(r.data() + 299).ToDouble(), 999.25);
    EXPECT_TRUE(AllAre(r, 90, 104, 0));
    EXPECT_TRUE(AllAre(r, 309, 25, 0));
    EXPECT_TRUE(AllAre(r, 334, 800, ' '));
  }
}

TEST_F(EmpireFileTest, ResetSetsEveryByteButTheCharactersOfTheNames) {
  EmpireRecord fromZeros, fromJunk;
  // Starting from 0xAA in every byte, anything the reset leaves untouched still reads 0xAA.
  // Comparing with a reset from zeros shows which bytes the reset writes.
  fromJunk.bytes.fill(0xAA);
  ResetEmpireRecord(fromZeros, state.names, state.currentGameDay);
  ResetEmpireRecord(fromJunk, state.names, state.currentGameDay);
  for (std::size_t i = 0; i < EmpireRecord::kSize; ++i) {
    // The length bytes 0 and 31 are outside these ranges, so the reset must write them too.
    const bool nameCharacter = (i >= 1 && i <= 30) || (i >= 32 && i <= 61);
    if (nameCharacter) {
      EXPECT_EQ(fromJunk.bytes[i], 0xAA) << i;
    } else {
      EXPECT_EQ(fromJunk.bytes[i], fromZeros.bytes[i]) << i;
    }
  }
}

TEST(EmpireRecord, InUseIsThePlayerIdAlone) {
  EmpireRecord r;
  // A player id of 0 already counts as in use; only the id decides, whatever the name holds.
  r.Set(EmpireRecord::kPlayerId, 0);
  EXPECT_TRUE(r.InUse());  // empty name, still in use
  r.Set(EmpireRecord::kPlayerId, -1);
  r.Set(EmpireRecord::kUserName, "Someone");
  EXPECT_FALSE(r.InUse());
}

TEST(EmpireRecord, SlotsAndTerritoriesByLetter) {
  EmpireTable table;
  table['Y'].Set(EmpireRecord::Territory('B'), 12345);
  const auto bytes = table.ToBytes();
  // Slot Y is the 25th record, 24 * 1134 bytes in, and territory B is the long at offset 223
  // within it.
  EXPECT_EQ(LoadLE<int32_t>(bytes.data() + 24 * 1134 + 223), 12345);
  // A table of 25 slots ends at Y, so Z stops with a range-check run-time error, as does territory
  // G.
  EXPECT_EQ(RunErrorOf([&] { (void)table['Z']; }), kRangeCheckError);
  EXPECT_EQ(RunErrorOf([&] { (void)EmpireRecord::Territory('G'); }), kRangeCheckError);
}

}  // namespace
}  // namespace qn

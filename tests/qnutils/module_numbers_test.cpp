// The error report's address, "$SSSS:OOOO": the number of the source file where the error
// arose and the line in it. A sysop's bug report points at the code with it, so the table
// of numbers must cover every source of the program and name only files that exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "data/empire_record.h"
#include "data/encodings.h"
#include "data/game_data.h"
#include "data/game_state.h"
#include "data_test_support.h"
#include "platform/headless_terminal.h"
#include "platform/machine.h"
#include "platform/runtime.h"

namespace qn {
namespace {

namespace fs = std::filesystem;
const fs::path kProgramSources = fs::path(QN_SOURCE_DIR) / "qnutils";

// Every .cpp and .h of the program, by its path under qnutils/.
std::set<std::string> SourcesOfTheProgram() {
  std::set<std::string> sources;
  for (const auto& entry : fs::recursive_directory_iterator(kProgramSources)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
      sources.insert(entry.path().lexically_relative(kProgramSources).generic_string());
  }
  return sources;
}

std::string LineOf(const fs::path& file, int number) {
  std::ifstream in(file);
  std::string line;
  for (int i = 0; i < number && std::getline(in, line); ++i) {
  }
  return in ? line : "(" + file.string() + " has no line " + std::to_string(number) + ")";
}

TEST(ModuleNumbers, EverySourceOfTheProgramHasANumberOfItsOwnAndEveryNumberNamesAFileThatIsThere) {
  std::set<uint16_t> numbers;
  for (const std::string& source : SourcesOfTheProgram()) {
    // As the compiler names it in a build folder beside the sources, and in a clone elsewhere.
    const uint16_t number = ModuleNumber((kProgramSources / source).generic_string());
    EXPECT_NE(number, kUnknownModule) << source << " is not in the table in qnutils/platform/runtime.cpp";
    EXPECT_EQ(ModuleNumber("../qnutils/" + source), number) << source;
    EXPECT_TRUE(numbers.insert(number).second || number == kUnknownModule) << source << " shares its number";
  }
  const auto table = Modules();
  ASSERT_LT(table.size(), std::size_t{kUnknownModule});
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].empty()) continue;  // a file that went: its number is never given again
    EXPECT_TRUE(fs::is_regular_file(kProgramSources / table[i])) << "number " << i + 1 << " names " << table[i];
  }
}

TEST(ModuleNumbers, TheHexNumberBesideEachEntryIsItsNumber) {
  // A maintainer finds the report's $SSSS by searching the table for it.
  std::ifstream in(kProgramSources / "platform/runtime.cpp");
  const std::regex entry(R"re(^\s*/\* ([0-9A-F]{4}) \*/ "([^"]*)")re");
  std::size_t seen = 0;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, entry)) continue;
    ++seen;
    const std::size_t number = std::stoul(m[1], nullptr, 16);
    ASSERT_EQ(number, seen) << line;
    EXPECT_EQ(Modules()[number - 1], m[2].str()) << line;
  }
  EXPECT_EQ(seen, Modules().size());
}

TEST(ModuleNumbers, NamesOutsideTheProgramHaveNoNumber) {
  EXPECT_EQ(ModuleNumber("/src/tests/qnutils/window_test.cpp"), kUnknownModule);
  EXPECT_EQ(ModuleNumber("/src/notqnutils/ui/window.cpp"), kUnknownModule);
  EXPECT_EQ(ModuleNumber("window.cpp"), kUnknownModule);
  EXPECT_NE(ModuleNumber("/src/qnutils/ui/window.cpp"), kUnknownModule);
}

// A real error of each kind of place: its address names the file and the line that raised it.
TEST(ModuleNumbers, AnErrorsAddressIsTheFileAndLineThatRaisedIt) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    std::string file;  // under qnutils/
    std::string text;  // on the line the address names
  };
  const Case cases[] = {
      {"an inline function of a header", [] { (void)TextArrayField{0, 5, 2}[2]; }, "data/encodings.h",
       "RaiseRunError(kRangeCheckError)"},
      {"a function of a source file", [] { (void)EmpireRecord::Territory('G'); }, "data/empire_record.cpp",
       "RaiseRunError(kRangeCheckError)"},
      {"a file operation: the address is its caller's",
       [] {
         testing_support::TempDir dir;
         testing_support::WriteBytes(dir / "GAMESET.QN", testing_support::Bytes(690, 0));
         testing_support::WriteBytes(dir / "EMPIRES.QN", testing_support::Bytes(100, 0));  // short: error 100
         GameState state{DosFiles{dir.path()}};
         HeadlessTerminal term;
         Machine machine{term};
         LoadGameData(state, machine.console);
       },
       "data/game_data.cpp", "empires.Read("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.raise();
      ADD_FAILURE() << "no run-time error";
    } catch (const RunError& e) {
      const ErrorAddress where = e.where();
      ASSERT_NE(where.segment, kUnknownModule);
      ASSERT_GE(where.segment, 1);
      ASSERT_LE(where.segment, Modules().size());
      EXPECT_EQ(Modules()[where.segment - 1], c.file);
      EXPECT_NE(LineOf(kProgramSources / c.file, where.offset).find(c.text), std::string::npos)
          << c.file << " line " << where.offset << ": " << LineOf(kProgramSources / c.file, where.offset);
    }
  }
}

}  // namespace
}  // namespace qn

// Arbitrary bytes as QN6REG.DAT, GAMESET.QN and EMPIRES.QN, then the whole program
// through the headless terminal on them: the names editor's display (left by "ABORT!"),
// the empire editor's list, one empire's display, its military and territory displays,
// "End Program" and "Quit".
//
// An input is parts between lines "%%": first one byte that picks the empire of the
// list, then the three files in that order; a file whose part is missing is not there.
// A run-time error (a short file, ...), the missing-file stop and a script that runs
// out are ends the program may take; a crash, a sanitizer report or another exception is
// a finding. Only looking at the files may not change them: afterwards each holds what it
// held, or, after "End Program", what it loaded (GAMESET.QN with its market land no
// longer negative, EMPIRES.QN as its 25 records).
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "data/game_data.h"
#include "dosfs/game_lock.h"
#include "fuzz_support.h"
#include "platform/headless_terminal.h"
#include "platform/machine.h"
#include "app/app.h"
#include "shell/main_menu.h"
#include "ui/exit_handling.h"

namespace fs = std::filesystem;
using qn::fuzz::Fail;
using qn::fuzz::Scratch;

namespace {

constexpr const char* kFiles[] = {"QN6REG.DAT", "GAMESET.QN", "EMPIRES.QN"};
constexpr std::size_t kSettingsSize = 690, kEmpiresSize = 28350, kMarketLand = 4;

void Keys(qn::HeadlessTerminal& term, std::initializer_list<qn::Key> keys, int repeat = 1) {
  for (int i = 0; i < repeat; ++i) term.Press(keys);
}

// Main menu item n, from the top.
void Pick(qn::HeadlessTerminal& term, int n) {
  Keys(term, {qn::keys::Home});
  Keys(term, {qn::keys::Down}, n - 1);
  Keys(term, {qn::keys::Enter});
}

void Walk(qn::HeadlessTerminal& term, int entry) {
  using namespace qn::keys;
  Pick(term, 2);  // "Edit QN6 Parameters": every name on show
  Pick(term, 18);  // "ABORT!"
  Pick(term, 3);  // "Quenlor Full-Editor"
  Keys(term, {Enter});  // "Select Empire"
  Keys(term, {Down}, entry);
  Keys(term, {Enter});  // the empire's values
  Pick(term, 15);  // "Military"
  Keys(term, {Enter});  // "Done"
  Pick(term, 16);  // "Territory"
  Keys(term, {Enter});  // "Done"
  Pick(term, 1);  // "Done"
  Keys(term, {Down, Enter});  // "End Program"
  Pick(term, 4);  // "Quit"
  Keys(term, {Enter, Enter});  // an error report waits for a key
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// GAMESET.QN as "End Program" writes back what was loaded: the record, its market land
// (a long integer at offset 4) at least 0.
std::string SavedSettings(std::string_view given) {
  std::string record(given.substr(0, kSettingsSize));
  if (record.size() == kSettingsSize && (static_cast<uint8_t>(record[kMarketLand + 3]) & 0x80) != 0)
    record.replace(kMarketLand, 4, std::string(4, '\0'));
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto parts = qn::fuzz::SplitParts(qn::fuzz::AsText(data, size), "\n%%\n");
  const int entry = parts[0].empty() ? 0 : static_cast<uint8_t>(parts[0][0]) % 26;
  const fs::path& dir = Scratch().path();
  Scratch().Empty();
  std::map<std::string, std::string> given;
  for (std::size_t i = 1; i < parts.size() && i <= 3; ++i) {
    given[kFiles[i - 1]] = std::string(parts[i]);
    std::ofstream(dir / kFiles[i - 1], std::ios::binary).write(parts[i].data(), static_cast<std::streamsize>(parts[i].size()));
  }

  qn::HeadlessTerminal term;
  Walk(term, entry);
  try {
    qn::Machine m(term, 3, [] { return qn::DateTime{1996, 3, 1, 6, 0, 0, 0}; });
    qn::App app(m, qn::DosFiles(dir));
    const int code = qn::RunProgram(m, [&] { qn::MainProgram(app); });
    // A normal end, the stop for a missing data file, or an error report.
    if (code != 0 && code != qn::kMissingFileExitCode && code != 255) Fail("exit code", std::to_string(code));
  } catch (const qn::ScriptExhausted&) {
    // It waits for a key the walk did not foresee: an end, not a fault.
  } catch (const qn::ProgramHalt&) {
    // A halt from inside the exit handling.
  }

  for (const auto& [name, bytes] : given) {
    const std::string now = ReadFile(dir / name);
    if (now == bytes) continue;
    if (name == "GAMESET.QN" && now == SavedSettings(bytes)) continue;
    if (name == "EMPIRES.QN" && bytes.size() >= kEmpiresSize && now == bytes.substr(0, kEmpiresSize)) continue;
    Fail("a look at the game changed a file", name);
  }
  for (const auto& item : fs::directory_iterator(dir)) {
    const std::string name = item.path().filename().string();
    // The editors take the game lock, whose folder the first of them makes.
    if (!given.count(name) && name != "QN6REG.DAT" && name != "ERRORS.LOG" && name != dosfs::kGameLockFolder)
      Fail("a look at the game made a file", name);
  }
  return 0;
}

// qnutils settings and qnutils set KEY=VALUE ...: the names record from the command line.
#include "cli/assignments.h"
#include "cli/commands.h"
#include "data/game_state.h"
#include "data/names_record.h"

namespace qn {

namespace {

// The names record of the game directory, read without writing anything; the defaults
// when there is no QN6REG.DAT yet and `missingIsDefault`. Nothing (and `error` says
// why) when it cannot be read.
std::optional<NamesRecord> ReadNames(const DosFiles& files, bool missingIsDefault, std::string& error) {
  NamesRecord names;
  std::vector<uint8_t> bytes;
  const int code = files.ReadAll(kNamesFile, bytes);
  const std::string file = kNamesFile;
  if (code == dos::kFileNotFound && missingIsDefault) {
    DefaultNamesRecord(names);
  } else if (code == dos::kFileNotFound) {
    error = file + ": no such file (qnutils makes it on its first run)";
    return std::nullopt;
  } else if (code != 0) {
    error = file + ": cannot be read (error " + std::to_string(code) + ")";
    return std::nullopt;
  } else if (bytes.size() < NamesRecord::kSize) {
    error = file + ": shorter than one record (" + std::to_string(bytes.size()) + " of " +
            std::to_string(NamesRecord::kSize) + " bytes)";
    return std::nullopt;
  } else {
    std::copy_n(bytes.begin(), NamesRecord::kSize, names.bytes.begin());
  }
  return names;
}

}  // namespace

int SettingsCommand(Command& c) {
  if (!c.args.empty()) return c.Usage("unexpected \"" + c.args.front() + "\"");
  std::string error;
  const auto names = ReadNames(DosFiles(c.dir), false, error);
  if (!names) return c.Fail(error);
  for (const auto& [key, value] : SettingsLines(*names)) c.out << key << '=' << value << '\n';
  return kCommandOk;
}

int SetCommand(Command& c) {
  if (c.args.empty()) return c.Usage("nothing to set");
  std::vector<Assignment> changes;
  for (const std::string& a : c.args) {
    std::string error;
    const auto change = ParseAssignment(a, error);
    if (!change) return c.Usage(error);
    changes.push_back(*change);
  }
  GameState game{DosFiles(c.dir)};
  std::string error;
  const auto names = ReadNames(game.files, true, error);
  if (!names) return c.Fail(error);
  game.names = *names;
  for (const Assignment& change : changes) Apply(change, game.names);
  SaveNamesRecord(game);  // once, with every change
  return kCommandOk;
}

}  // namespace qn

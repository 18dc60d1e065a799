// qnutils log [--since DATE]: what QNUTILS changed in the game, who and when.
#include "cli/commands.h"
#include "data/change_log.h"
#include "platform/dos_file.h"

namespace qn {

namespace {

// "YYYY-MM-DD", with " HH:MM" or " HH:MM:SS" after it, as the log's lines begin.
bool IsLogDate(std::string_view s) {
  static constexpr std::string_view kForm = "dddd-dd-dd dd:dd:dd";
  if (s.size() != 10 && s.size() != 16 && s.size() != 19) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (kForm[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != kForm[i]) return false;
  }
  return true;
}

}  // namespace

int LogCommand(Command& c) {
  std::string since;
  for (std::size_t i = 0; i < c.args.size(); ++i) {
    if (c.args[i] == "--since" && i + 1 < c.args.size()) {
      since = c.args[++i];
      if (!IsLogDate(since)) return c.Usage("--since takes a date as YYYY-MM-DD, with HH:MM after it where wanted");
    } else {
      return c.Usage("unexpected \"" + c.args[i] + "\"");
    }
  }
  std::vector<std::string> lines;
  const int code = ReadChangeLog(c.GameFiles(), since, lines);
  if (code == dos::kFileNotFound) return kCommandOk;  // nothing changed yet
  if (code != 0) return c.Fail(std::string(kChangeLogFile) + " cannot be read (error " + std::to_string(code) + ")");
  // Any member of the group can write the file: nothing in it reaches the terminal raw.
  for (const std::string& line : lines) c.out << LoggedText(line) << '\n';
  return kCommandOk;
}

}  // namespace qn

// qnutils check: what the game or QNUTILS would trip over in the game files, one line
// each. Reads only.
#include <functional>

#include "cli/commands.h"
#include "config/names_table.h"
#include "config/settings_table.h"
#include "data/empire_record.h"
#include "data/event_files.h"
#include "data/names_record.h"
#include "data/settings_record.h"
#include "platform/dos_file.h"

namespace qn {

namespace {

using Bytes = std::vector<uint8_t>;

// EMPIRES.QN is one record holding the 25 empire records.
struct EmpireBlock : FixedRecord<EmpireTable::kFileSize> {
  EmpireRecord Slot(int i) const {
    EmpireRecord r;
    std::copy_n(bytes.begin() + i * static_cast<std::ptrdiff_t>(EmpireRecord::kSize), EmpireRecord::kSize,
                r.bytes.begin());
    return r;
  }
};

class Checker {
 public:
  explicit Checker(const DosFiles& files) : files_(files) {}

  // Checks a file of records of `size` bytes and each whole record in it with `check`
  // (given the record's bytes and its number from 1). The game cannot do without the
  // files it keeps one record in, so those must be there and hold that record.
  template <typename Record>
  void File(const char* name, bool oneRecord, const std::function<void(const Record&, int)>& check = {}) {
    Bytes bytes;
    const int code = files_.ReadAll(name, bytes);
    if (code == dos::kFileNotFound) {
      if (oneRecord) Report(name, "missing (a reset makes it)");
      return;
    }
    if (code != 0) return Report(name, "cannot be read (error " + std::to_string(code) + ")");
    const std::size_t size = Record::kSize;
    if (oneRecord && bytes.size() < size) {
      return Report(name, "shorter than one record (" + std::to_string(bytes.size()) + " of " + std::to_string(size) +
                              " bytes)");
    }
    if (bytes.size() % size != 0) {
      Report(name, "a partial last record (" + std::to_string(bytes.size() % size) + " of " + std::to_string(size) +
                       " bytes)");
    }
    if (!check) return;
    Record record;
    const std::size_t count = oneRecord ? 1 : bytes.size() / size;
    for (std::size_t i = 0; i < count; ++i) {
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * size), size, record.bytes.begin());
      file_ = name;
      check(record, static_cast<int>(i + 1));
    }
  }

  // A counted string whose length byte claims more than the field holds.
  template <typename Record>
  void Length(const Record& r, TextField f, const std::string& what) {
    if (r.Length(f) > f.capacity) {
      Report(file_, what + ": length " + std::to_string(r.Length(f)) + " is above its capacity " +
                        std::to_string(f.capacity));
    }
  }

  void Report(const std::string& file, const std::string& what) { found_.push_back(file + ": " + what); }
  const std::vector<std::string>& found() const { return found_; }

 private:
  const DosFiles& files_;
  std::string file_;
  std::vector<std::string> found_;
};

void CheckNames(Checker& k, const NamesRecord& r, int) {
  for (const Setting& s : kSettings) {
    if (!s.Accepts(s.Get(r))) {
      k.Report(kNamesFile, std::string(s.key) + " is " + std::to_string(s.Get(r)) + ", outside 1.." +
                               std::to_string(s.limit));
    }
  }
  for (const EditableName& n : kNames) k.Length(r, n.field, std::string(n.key));
  k.Length(r, NamesRecord::kTransportName, "transport");
}

void CheckEmpires(Checker& k, const EmpireBlock& block, int) {
  for (int slot = 0; slot < kEmpireSlots; ++slot) {
    const EmpireRecord r = block.Slot(slot);
    const std::string where = std::string("slot ") + static_cast<char>('A' + slot);
    const int32_t id = r.Get(EmpireRecord::kPlayerId);
    if (id < -1) k.Report(kEmpireFile, where + ": player id " + std::to_string(id) + " is below -1");
    k.Length(r, EmpireRecord::kUserName, where + ": user name");
    k.Length(r, EmpireRecord::kEmpireName, where + ": empire name");
  }
}

}  // namespace

int CheckCommand(Command& c) {
  if (!c.args.empty()) return c.Usage("unexpected \"" + c.args.front() + "\"");
  const DosFiles files(c.dir);
  Checker k(files);
  k.File<NamesRecord>(kNamesFile, true, [&](const NamesRecord& r, int n) { CheckNames(k, r, n); });
  k.File<SettingsRecord>(kSettingsFile, true);
  k.File<EmpireBlock>(kEmpireFile, true, [&](const EmpireBlock& b, int n) { CheckEmpires(k, b, n); });
  k.File<EventRecord>(kEventFile, false);
  k.File<MessageRecord>(kMessageFile, false, [&](const MessageRecord& r, int n) {
    for (int line = 1; line <= MessageRecord::kLineCount; ++line)
      k.Length(r, MessageRecord::Line(line), "message " + std::to_string(n) + ", line " + std::to_string(line));
  });
  k.File<ReportRecord>(kReportFile, false, [&](const ReportRecord& r, int n) {
    for (int line = 1; line <= ReportRecord::kLineCount; ++line)
      k.Length(r, ReportRecord::Line(line), "report " + std::to_string(n) + ", line " + std::to_string(line));
  });
  for (const std::string& line : k.found()) c.out << line << '\n';
  return k.found().empty() ? kCommandOk : kCommandFailed;
}

}  // namespace qn

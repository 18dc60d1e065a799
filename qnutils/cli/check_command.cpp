// qnutils check: what the game or QNUTILS would trip over in the game files, one line
// each. Reads only.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <ostream>

#include "cli/commands.h"
#include "cli/game_hold.h"
#include "config/names_table.h"
#include "config/settings_table.h"
#include "data/backups.h"
#include "data/change_log.h"
#include "data/empire_record.h"
#include "data/event_files.h"
#include "data/game_data.h"
#include "data/names_record.h"
#include "data/settings_record.h"
#include "dosfs/change_note.h"
#include "dosfs/game_dir.h"
#include "dosfs/links.h"
#include "dosfs/temporary.h"
#include "platform/dos_file.h"
#include "platform/read_only_file.h"

namespace qn {

namespace {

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
  Checker(const DosFiles& files, std::ostream& out) : files_(files), out_(out) {}

  // Checks a file of records of `size` bytes and each whole record in it with `check`
  // (given the record's bytes and its number from 1). The game cannot do without the
  // files it keeps one record in, so those must be there and hold that record.
  template <typename Record>
  void File(const char* name, bool oneRecord, const std::function<void(const Record&, int64_t)>& check = {}) {
    ReadOnlyFile file;
    const int code = file.Open(files_, name);
    if (code == dos::kFileNotFound) {
      if (oneRecord) Report(name, "missing (a reset makes it)");
      return;
    }
    if (code != 0) return Report(name, "cannot be read (error " + std::to_string(code) + ")");
    const auto size = static_cast<int64_t>(Record::kSize);
    const int64_t length = file.size();
    if (oneRecord && length < size) {
      return Report(name, "shorter than one record (" + std::to_string(length) + " of " + std::to_string(size) +
                              " bytes)");
    }
    if (length % size != 0) {
      Report(name, "a partial last record (" + std::to_string(length % size) + " of " + std::to_string(size) +
                       " bytes)");
    }
    if (!check) return;
    file_ = name;
    EachRecord(file, oneRecord ? 1 : length / size, check);
  }

  // The first `count` records of the file, each given to `check`. They are read a buffer
  // at a time, so a file of any size is checked in the same memory. A stretch the file
  // system keeps as a hole reads as zero records without being read; a zero record found
  // fine once is fine each time, since a check judges a record by its bytes alone (the
  // number only names it in a report).
  template <typename Record>
  void EachRecord(const ReadOnlyFile& file, int64_t count, const std::function<void(const Record&, int64_t)>& check) {
    const auto size = static_cast<int64_t>(Record::kSize);
    const int64_t perBuffer = std::max<int64_t>(1, kBufferBytes / size);
    std::vector<uint8_t> buffer(static_cast<std::size_t>(std::min(perBuffer, count) * size));
    Record record;
    for (int64_t n = 0; n < count;) {
      const int64_t at = n * size;
      // Whole records before the next data are zeros.
      const int64_t zeros = std::min(count - n, (file.DataFrom(at) - at) / size);
      if (zeros > 0) {
        record.bytes.fill(0);
        for (int64_t i = 0; i < zeros; ++i) {
          const std::size_t before = reported_;
          check(record, n + i + 1);
          if (reported_ == before) break;
        }
        n += zeros;
        continue;
      }
      // Up to the record that holds the start of the next hole.
      const int64_t upToHole = (file.HoleFrom(at) - at + size - 1) / size;
      const int64_t records = std::clamp<int64_t>(upToHole, 1, std::min(perBuffer, count - n));
      const std::span<uint8_t> bytes(buffer.data(), static_cast<std::size_t>(records * size));
      if (!file.ReadAt(at, bytes)) {
        return Report(file_, "cannot be read (error " + std::to_string(dos::kDiskReadError) + ")");
      }
      for (int64_t i = 0; i < records; ++i) {
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * size), size, record.bytes.begin());
        check(record, n + i + 1);
      }
      n += records;
    }
  }

  // A counted string whose length byte claims more than the field holds; `what` names
  // the field, and is asked only then.
  template <typename Record, typename What>
  void Length(const Record& r, TextField f, const What& what) {
    if (r.Length(f) > f.capacity) {
      Report(file_, what() + ": length " + std::to_string(r.Length(f)) + " is above its capacity " +
                        std::to_string(f.capacity));
    }
  }

  // Each finding goes out as it is made: a file full of damage needs no memory for it.
  void Report(const std::string& file, const std::string& what) {
    out_ << file << ": " << what << '\n';
    ++reported_;
  }
  std::size_t reported() const { return reported_; }

 private:
  static constexpr int64_t kBufferBytes = 1 << 16;

  const DosFiles& files_;
  std::ostream& out_;
  std::string file_;
  std::size_t reported_ = 0;
};

void CheckNames(Checker& k, const NamesRecord& r, int64_t) {
  for (const Setting& s : kSettings) {
    if (!s.Accepts(s.Get(r))) {
      k.Report(kNamesFile, std::string(s.key) + " is " + std::to_string(s.Get(r)) + ", outside 1.." +
                               std::to_string(s.limit));
    }
  }
  for (const EditableName& n : kNames) k.Length(r, n.field, [&] { return std::string(n.key); });
  k.Length(r, NamesRecord::kTransportName, [] { return std::string("transport"); });
}

void CheckEmpires(Checker& k, const EmpireBlock& block, int64_t) {
  for (int slot = 0; slot < kEmpireSlots; ++slot) {
    const EmpireRecord r = block.Slot(slot);
    const std::string where = std::string("slot ") + static_cast<char>('A' + slot);
    const int32_t id = r.Get(EmpireRecord::kPlayerId);
    if (id < -1) k.Report(kEmpireFile, where + ": player id " + std::to_string(id) + " is below -1");
    k.Length(r, EmpireRecord::kUserName, [&] { return where + ": user name"; });
    k.Length(r, EmpireRecord::kEmpireName, [&] { return where + ": empire name"; });
  }
}

using dosfs::GroupName;
using dosfs::UserName;

std::string Owners(const struct stat& st) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return "owner " + UserName(st.st_uid) + ", group " + GroupName(st.st_gid) + ", mode " + mode;
}

// The files the programs write, which every member of a shared game directory's group
// must be able to read and write.
constexpr const char* kWrittenFiles[] = {kNamesFile,   kSettingsFile, kEmpireFile,    kEventFile,    kEvents2File,
                                         kMessageFile, kReportFile,   kErrorLogFile, "DOORFILE.KV", kChangeLogFile};

// What a shared game directory must be, beside its files' contents: a directory the
// programs may use at all, no temporary files left by killed runs, game files that the
// directory's group can read and write, and a setup file that only its owner can change.
// False when the directory cannot be used, and nothing else can be checked.
bool CheckFolder(Checker& k, const DosFiles& files) {
  if (const std::string problem = files.Problem(); !problem.empty()) {
    const dosfs::GameDir& game = files.Folder();
    std::string advice;
    if (game.error == 0) {
      advice = ". Only root, you and the game directory's owner may own the folders above it, and none of them "
               "may be writable by its group or by everyone unless it has the sticky bit: chown or chmod g-w,o-w " +
               game.unsafeFolder;
    }
    k.Report(files.dir().string(), problem + advice);
    return false;
  }
  const int folder = files.Folder().folder.get();
  // Before the next writing run, which finishes it; its new files are no leftovers.
  const dosfs::UnfinishedChange change = dosfs::FindUnfinishedChange(files.Folder());
  if (change.found) k.Report(dosfs::kChangeNoteFile, change.Describe() + ": " + NextRunFinishes(change, files.dir().string()));
  for (const std::string& name : dosfs::ListTemporaries(folder)) {
    if (change.note && std::any_of(change.note->renamed.begin(), change.note->renamed.end(),
                                   [&](const auto& r) { return r.temporary == name; })) {
      continue;
    }
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    char written[32] = "?";
    if (const std::tm* t = std::gmtime(&st.st_mtime)) std::strftime(written, sizeof written, "%Y-%m-%d %H:%M UTC", t);
    k.Report(name, "a temporary file that a run ended before it could remove it (" + Owners(st) + ", written " +
                       written + "); the next run of " + UserName(st.st_uid) +
                       " that writes the file removes it a minute after, or remove it by hand");
  }
  const struct stat& dir = files.Folder().st;
  if ((dir.st_mode & S_IWGRP) != 0) {
    for (const char* name : kWrittenFiles) {
      const dosfs::Target t = dosfs::Resolve(dosfs::FindDosName(folder, name), folder);
      if (!t.exists || !S_ISREG(t.st.st_mode)) continue;
      if (t.st.st_gid != dir.st_gid || (t.st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) {
        k.Report(name, "the game directory's group " + GroupName(dir.st_gid) + " cannot read and write it (" +
                           Owners(t.st) + "): chgrp " + GroupName(dir.st_gid) + " " + t.name + "; chmod g+rw " + t.name);
      }
    }
  }
  const dosfs::Target setup = dosfs::Resolve(dosfs::FindDosName(folder, "SETUP.KV"), folder);
  if (setup.exists && (setup.st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    k.Report("SETUP.KV", "writable by others than its owner (" + Owners(setup.st) +
                             "), so KVDOOR refuses it: chmod go-w " + setup.name);
  }
  return true;
}

}  // namespace

int CheckCommand(Command& c) {
  if (!c.args.empty()) return c.Usage("unexpected \"" + c.args.front() + "\"");
  const DosFiles files = c.GameFiles();
  Checker k(files, c.out);
  if (!CheckFolder(k, files)) return kCommandFailed;
  k.File<NamesRecord>(kNamesFile, true, [&](const NamesRecord& r, int64_t n) { CheckNames(k, r, n); });
  k.File<SettingsRecord>(kSettingsFile, true);
  k.File<EmpireBlock>(kEmpireFile, true, [&](const EmpireBlock& b, int64_t n) { CheckEmpires(k, b, n); });
  k.File<EventRecord>(kEventFile, false);
  k.File<MessageRecord>(kMessageFile, false, [&](const MessageRecord& r, int64_t n) {
    for (int line = 1; line <= MessageRecord::kLineCount; ++line) {
      k.Length(r, MessageRecord::Line(line),
               [&] { return "message " + std::to_string(n) + ", line " + std::to_string(line); });
    }
  });
  k.File<ReportRecord>(kReportFile, false, [&](const ReportRecord& r, int64_t n) {
    for (int line = 1; line <= ReportRecord::kLineCount; ++line) {
      k.Length(r, ReportRecord::Line(line),
               [&] { return "report " + std::to_string(n) + ", line " + std::to_string(line); });
    }
  });
  for (const auto& [where, what] : BackupProblems(files)) k.Report(where, what);
  return k.reported() == 0 ? kCommandOk : kCommandFailed;
}

}  // namespace qn

// qnutils check: what the game or QNUTILS would trip over in the game files, one line
// each. Reads only.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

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
#include "dosfs/dos_names.h"
#include "dosfs/game_dir.h"
#include "dosfs/links.h"
#include "dosfs/path_parts.h"
#include "dosfs/shown.h"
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

using dosfs::GroupName;
using dosfs::Shown;
using dosfs::UserName;

std::string Mode(const struct stat& st) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return mode;
}

std::string Owners(const struct stat& st) {
  return "owner " + UserName(st.st_uid) + ", group " + GroupName(st.st_gid) + ", mode " + Mode(st);
}

// Why the game file `name` is refused as a link the programs will not follow, with the
// fix; empty when it is not that. The link, or the folder it leads through that others
// can change, is named: "cannot be read (error 5)" alone left the sysop guessing.
std::string RefusedLink(int folder, const std::string& name) {
  const dosfs::Target t = dosfs::Resolve(dosfs::FindDosName(folder, name), folder);
  if (t.error != EACCES || t.path.empty()) return {};
  struct stat st {};
  if (::fstatat(folder, t.path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  const std::string where = Shown(t.path);
  if (S_ISLNK(st.st_mode)) {
    return "refused: the link " + where + " belongs to " + UserName(st.st_uid) +
           ", and the programs follow only links of root or of whoever runs them: replace it with the file, or "
           "make the link as that user";
  }
  return "refused: its link leads through the folder " + where + " (" + Owners(st) +
         "), which others than its owner can change: chmod go-w " + where + ", or put the file in a folder only "
         "you or root can change";
}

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
    if (code != 0) {
      const std::string refused = RefusedLink(files_.Folder().folder.get(), name);
      return Report(name, !refused.empty() ? refused : "cannot be read (error " + std::to_string(code) + ")");
    }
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

// The files the programs write, which every member of a shared game directory's group
// must be able to read and write.
constexpr const char* kWrittenFiles[] = {kNamesFile,   kSettingsFile, kEmpireFile,    kEventFile,    kEvents2File,
                                         kMessageFile, kReportFile,   kErrorLogFile, "DOORFILE.KV", kChangeLogFile};

// A temporary of one of the files the programs write (NAME.<20 digits>.tmp): only those
// are leftovers of a run; anything else of that form is some other program's business.
bool IsOurTemporary(const std::string& name) {
  constexpr std::size_t kSuffix = 1 + 20 + 4;
  if (name.size() <= kSuffix) return false;
  const std::string file = name.substr(0, name.size() - kSuffix);
  for (const char* written : kWrittenFiles) {
    if (dosfs::SameDosName(file, written)) return true;
  }
  return dosfs::SameDosName(file, dosfs::kChangeNoteFile);
}

// The node setup files: every *.KV file but the door file, each read by KVDOOR as
// SETUP.KV is (kvdoor -f NODE1.KV).
bool IsSetupFile(const std::string& name) {
  return name.size() > 3 && dosfs::SameDosName(name.substr(name.size() - 3), ".KV") &&
         !dosfs::SameDosName(name, "DOORFILE.KV");
}

// A game file the programs write: its owner must be able to write it (a file without
// that bit is read-only to the programs, as DOS's attribute was), and in a shared game
// directory the group too. The advice fixes all it reports.
void CheckAccess(Checker& k, const char* name, const dosfs::Target& t, const struct stat& dir) {
  const bool shared = (dir.st_mode & S_IWGRP) != 0;
  const bool ownerCannot = (t.st.st_mode & S_IWUSR) == 0;
  const bool otherGroup = shared && t.st.st_gid != dir.st_gid;
  const bool groupCannot = shared && (otherGroup || (t.st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP));
  if (!ownerCannot && !groupCannot) return;
  const std::string group = "the game directory's group " + GroupName(dir.st_gid);
  const std::string what = ownerCannot && groupCannot ? "neither its owner nor " + group + " can write it"
                           : ownerCannot             ? "its owner cannot write it, so the programs take it as read-only"
                                                     : group + " cannot read and write it";
  const std::string file = Shown(t.name);
  k.Report(name, what + " (" + Owners(t.st) + "): " + (otherGroup ? "chgrp " + GroupName(dir.st_gid) + " " + file + "; " : "") +
                     "chmod " + (shared ? "ug+rw " : "u+w ") + file);
}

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
    if (!IsOurTemporary(name)) continue;
    if (change.note && std::any_of(change.note->renamed.begin(), change.note->renamed.end(),
                                   [&](const auto& r) { return r.temporary == name; })) {
      continue;
    }
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    char written[32] = "?";
    if (const std::tm* t = std::gmtime(&st.st_mtime)) std::strftime(written, sizeof written, "%Y-%m-%d %H:%M UTC", t);
    k.Report(Shown(name), "a temporary file that a run ended before it could remove it (" + Owners(st) + ", written " +
                       written + "); the next run of " + UserName(st.st_uid) +
                       " that writes the file removes it a minute after, or remove it by hand");
  }
  const struct stat& dir = files.Folder().st;
  for (const char* name : kWrittenFiles) {
    const dosfs::Target t = dosfs::Resolve(dosfs::FindDosName(folder, name), folder);
    if (t.exists && S_ISREG(t.st.st_mode)) CheckAccess(k, name, t, dir);
  }
  std::vector<std::string> setups;
  dosfs::ForEachEntry(folder, [&](const std::string& name) {
    if (IsSetupFile(name)) setups.push_back(name);
  });
  std::sort(setups.begin(), setups.end());
  for (const std::string& name : setups) {
    const dosfs::Target setup = dosfs::Resolve(name, folder);
    if (setup.exists && S_ISREG(setup.st.st_mode) && (setup.st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
      k.Report(Shown(name), "writable by others than its owner (" + Owners(setup.st) +
                                "), so KVDOOR refuses it: chmod go-w " + Shown(setup.name));
    }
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

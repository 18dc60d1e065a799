/*
 * Makes, lists, checks and restores backups of the game's files in the BACKUPS subfolder.
 * MakeBackup reads every backed-up file into memory first, writes them into a new folder named by
 * the time, writes BACKUP.LST last, syncs, then prunes folders beyond the number kept. Examine
 * reads a folder back and compares each file's size and CRC-32 with its list, collecting faults
 * and unlisted entries; ListBackups, ReadBackup and BackupProblems all go through it. RestoreFiles
 * stages a backup's bytes and commits them as one GameChange under the write lock.
 */
#include "data/backups.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <sstream>

#include "data/change_log.h"
#include "data/empire_record.h"
#include "dosfs/sub_folder.h"
#include "platform/dos_file.h"
#include "platform/environment_number.h"
#include "platform/game_change.h"
#include "platform/runtime.h"

namespace qn {

namespace {

// The first line of every BACKUP.LST; ParseList refuses a file that does not start with exactly
// this line.
constexpr std::string_view kListHeader = "QNUTILS backup";

// A backup folder's name: 8 digits, '-', 6 digits, and "-NN" when that time was taken.
bool IsBackupName(std::string_view name) {
  // A position past the end counts as a non-digit, so a short name fails here instead of being
  // read out of range.
  const auto digits = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
      if (i >= name.size() || name[i] < '0' || name[i] > '9') return false;
    return true;
  };
  if (!digits(0, 8) || name.size() < 15 || name[8] != '-' || !digits(9, 6)) return false;
  // Example: 12345678-123456 (15 characters) and 12345678-123456-07 (18) pass; a 16- or
  // 17-character name, or a letter in a digit slot, fails.
  return name.size() == 15 || (name.size() == 18 && name[15] == '-' && digits(16, 2));
}

// Zero padding keeps every field at a fixed width, so names made at different times compare as
// strings in time order.
std::string NameFor(const DateTime& t) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04u%02u%02u-%02u%02u%02u", unsigned{t.year}, unsigned{t.month}, unsigned{t.day},
                unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second});
  return buf;
}

// Lower-case, eight digits: the form ParseList demands when it reads a checksum back.
std::string Hex8(uint32_t v) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(v));
  return buf;
}

// Player empires in an EMPIRES.QN: player ids above 0 (0 is the computer empire).
int PlayersIn(const std::vector<uint8_t>& empires) {
  // -1 (unknown) when the file is shorter than a full empire table; bytes beyond kFileSize are
  // ignored.
  if (empires.size() < EmpireTable::kFileSize) return -1;
  EmpireTable table;
  table.FromBytes(std::span<const uint8_t, EmpireTable::kFileSize>(empires.data(), EmpireTable::kFileSize));
  return static_cast<int>(std::count_if(table.slots.begin(), table.slots.end(),
                                        [](const EmpireRecord& r) { return r.Get(EmpireRecord::kPlayerId) > 0; }));
}

// The header, four key lines, then one "file NAME SIZE CRC" or "none NAME" line per file in
// b.files order; ParseList reads it back by each line's first word.
std::string ListText(const Backup& b) {
  std::string text = std::string(kListHeader) + "\nmade " + b.made + "\nby " + b.by + "\nbefore " + b.before +
                     "\nplayers " + std::to_string(b.players) + "\n";
  for (const BackupFile& f : b.files) {
    text += f.present ? "file " + f.name + " " + std::to_string(f.size) + " " + Hex8(f.crc) + "\n" : "none " + f.name + "\n";
  }
  return text;
}

// Reads BACKUP.LST; false when it is not one.
bool ParseList(const std::vector<uint8_t>& bytes, Backup& b) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  if (!std::getline(in, line) || line != kListHeader) return false;
  while (std::getline(in, line)) {
    const auto space = line.find(' ');
    // The key is the text before the first space; a line without one gets an empty value, and
    // unknown keys are ignored.
    const std::string key = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "made") b.made = value;
    if (key == "by") b.by = value;
    if (key == "before") b.before = value;
    if (key == "players") b.players = std::atoi(value.c_str());
    if (key == "none") b.files.push_back(BackupFile{value, false, 0, 0});
    if (key == "file") {
      std::istringstream fields(value);
      BackupFile f;
      std::string crc;
      f.present = true;
      // A file line missing a field, or with a checksum not exactly eight characters long, makes
      // the whole list unreadable.
      if (!(fields >> f.name >> f.size >> crc) || crc.size() != 8) return false;
      f.crc = static_cast<uint32_t>(std::strtoul(crc.c_str(), nullptr, 16));
      b.files.push_back(f);
    }
  }
  return true;
}

// The backup `name` of the open BACKUPS folder, checked against its list; its files'
// bytes in `contents` when asked for.
Backup Examine(int backups, const std::string& name, std::vector<std::vector<uint8_t>>* contents) {
  Backup b;
  b.name = name;
  // With O_DIRECTORY and O_NOFOLLOW, a plain file or a symbolic link under that name fails to open
  // and is reported as not a folder.
  const dosfs::Fd folder(::openat(backups, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!folder.valid()) {
    b.faults.push_back("not a folder");
    return b;
  }
  std::vector<std::string> entries = dosfs::FolderEntries(folder.get());
  // Every entry counts toward bytes, listed or not, and before the list is checked, so even a
  // faulty backup reports its room.
  for (const std::string& e : entries) {
    struct stat st {};
    if (dosfs::StatEntry(folder.get(), e, st) == 0) b.bytes += static_cast<uint64_t>(st.st_size);
  }
  std::vector<uint8_t> list;
  // Without a readable list, files and extra stay empty: nothing is checked.
  if (dosfs::ReadWholeFile(folder.get(), kBackupList, list) != 0) {
    b.faults.push_back(std::string(kBackupList) + " missing");
    return b;
  }
  if (!ParseList(list, b)) {
    b.faults.push_back(std::string(kBackupList) + " unreadable");
    return b;
  }
  for (const BackupFile& f : b.files) {
    std::vector<uint8_t> bytes;
    if (f.present) {
      uint64_t size = 0;
      uint32_t crc = 0;
      // Only a restore needs the bytes; a listing or a check reads a buffer at a time.
      const int err = contents != nullptr ? dosfs::ReadWholeFile(folder.get(), f.name, bytes)
                                          : dosfs::ChecksumFile(folder.get(), f.name, size, crc);
      // With the bytes in hand, size and checksum come from them, so both ways compare the same
      // figures.
      if (contents != nullptr && err == 0) size = bytes.size(), crc = Crc32(bytes);
      if (err == ENOENT) {
        b.faults.push_back(LoggedText(f.name) + " missing");
      } else if (err != 0) {
        b.faults.push_back(LoggedText(f.name) + " unreadable");
      } else if (size != f.size || crc != f.crc) {
        b.faults.push_back(LoggedText(f.name) + " differs from its list (size or checksum)");
      }
    }
    // One entry per list line, empty for an absent or unreadable file, so contents stays
    // index-aligned with b.files as RestoreFiles needs.
    if (contents != nullptr) contents->push_back(std::move(bytes));
  }
  // Only BACKUP.LST and files listed as present are expected; an existing file named on a "none"
  // line counts as extra.
  for (const std::string& e : entries) {
    const bool listed = e == kBackupList || std::any_of(b.files.begin(), b.files.end(), [&](const BackupFile& f) {
                          return f.present && f.name == e;
                        });
    if (!listed) b.extra.push_back(e);
  }
  return b;
}

[[noreturn]] void BackupFailed(int err, const std::string& where, std::string_view what) {
  // A full disk or quota (ENOSPC, EDQUOT) becomes dos::kDiskWriteError and any other error
  // kAccessDenied, with matching wording.
  const int code = err == ENOSPC || err == EDQUOT ? dos::kDiskWriteError : dos::kAccessDenied;
  RaiseFileError(code, where,
                 std::string(code == dos::kDiskWriteError ? "no room for the backup of the game" : "the backup failed") +
                     ", so the " + std::string(what) + " was stopped before it changed anything");
}

}  // namespace

int BackupsToKeep(const char* setting) { return EnvironmentNumber(setting, 999).value_or(7); }

uint32_t Crc32(std::span<const uint8_t> bytes) { return dosfs::Crc32(bytes); }

std::string MakeBackup(DosFiles& files, const DateTime& now, std::string_view what, int keep, std::string_view spare) {
  // A keep of 0 or below makes no backup and reads nothing.
  if (keep <= 0) return "";
  // The no-game check below skips index 0, so QN6REG.DAT has to stay first.
  static_assert(std::string_view(kBackedUpFiles[0]) == "QN6REG.DAT", "the names alone are no game");
  files.RequireUsable();
  // The game's files first, read before anything is written.
  Backup b;
  b.made = StampWithZone(now);
  b.by = ChangingAccount();
  b.before = std::string(what);
  std::vector<std::vector<uint8_t>> contents;
  for (const char* name : kBackedUpFiles) {
    std::vector<uint8_t> bytes;
    const int code = files.ReadAll(name, bytes);
    // A missing file is recorded as absent; any other read error stops everything before BACKUPS
    // is touched.
    if (code != 0 && code != dos::kFileNotFound) RaiseFileError(code, name);
    b.files.push_back(BackupFile{name, code == 0, bytes.size(), Crc32(bytes)});
    // players stays -1 when EMPIRES.QN is absent or too short.
    if (std::string_view(name) == kEmpireFile && code == 0) b.players = PlayersIn(bytes);
    contents.push_back(std::move(bytes));
  }
  // A directory without a game (a first reset) has nothing to keep.
  if (std::none_of(b.files.begin() + 1, b.files.end(), [](const BackupFile& f) { return f.present; })) return "";
  const dosfs::GameDir& game = files.Folder();
  const dosfs::SubFolder backups = dosfs::OpenSubFolder(game.folder.get(), kBackupFolder, true, game);
  if (!backups.fd.valid()) {
    // Without problem text the failure is a system error, reported by its errno; with it, the text
    // is raised as access denied.
    if (backups.problem.empty()) BackupFailed(backups.error, kBackupFolder, what);
    RaiseFileError(dos::kAccessDenied, kBackupFolder,
                   backups.problem + "; the " + std::string(what) + " was stopped before it changed anything");
  }
  // A folder of its own, under a name that sorts after every backup of the same second
  // (never one that was there and has gone: it would sort before the others).
  const std::string base = NameFor(now);
  // Example: with base and base-03 present, n becomes 4 and the name base-04; with only base, n is
  // 2 (base-02); with neither, n stays 1 and there is no suffix.
  int n = 1;
  for (const std::string& e : dosfs::FolderEntries(backups.fd.get())) {
    if (e == base) n = std::max(n, 2);
    if (e.size() == base.size() + 3 && e.starts_with(base + "-") && IsBackupName(e))
      n = std::max(n, std::atoi(e.c_str() + base.size() + 1) + 1);
  }
  char suffix[8] = "";
  // Capped at 99, so the suffix stays two digits and the name still passes IsBackupName.
  if (n > 1) std::snprintf(suffix, sizeof suffix, "-%02d", std::min(n, 99));
  const std::string name = base + suffix;
  const std::string where = std::string(kBackupFolder) + "/" + name;
  const dosfs::SubFolder made = dosfs::OpenSubFolder(backups.fd.get(), name, true, game);
  // A failure that reports no errno is raised as EEXIST, which maps to access denied.
  if (!made.fd.valid()) BackupFailed(made.error != 0 ? made.error : EEXIST, where, what);
  for (std::size_t i = 0; i < b.files.size(); ++i) {
    if (!b.files[i].present) continue;
    // A failed write removes the partial folder before raising, and the game's files have not been
    // touched yet.
    if (const int err = dosfs::WriteNewFile(made.fd.get(), b.files[i].name, contents[i]); err != 0) {
      (void)dosfs::RemoveFolder(backups.fd.get(), name);
      BackupFailed(err, where, what);
    }
  }
  // The list last: a backup cut short has none and is never taken for whole.
  const std::string list = ListText(b);
  if (const int err = dosfs::WriteNewFile(made.fd.get(), kBackupList,
                                          std::span(reinterpret_cast<const uint8_t*>(list.data()), list.size()));
      err != 0) {
    (void)dosfs::RemoveFolder(backups.fd.get(), name);
    BackupFailed(err, where, what);
  }
  // Syncing the new folder and then BACKUPS makes the files and the folder's entry durable before
  // the caller changes the game.
  dosfs::SyncFolder(made.fd.get());
  dosfs::SyncFolder(backups.fd.get());

  // The oldest go, beyond the number kept.
  std::vector<std::string> names;
  // Removal runs from the front of the FolderEntries order. With keep 7, no spare and 9 backups, i
  // runs over 0 and 1 and those two go. A spare reduces the others kept by one, so keep still
  // bounds the total. The new backup is skipped.
  for (const std::string& e : dosfs::FolderEntries(backups.fd.get()))
    if (IsBackupName(e) && e != spare) names.push_back(e);
  const std::size_t keptOthers = static_cast<std::size_t>(keep) - (spare.empty() ? 0 : 1);
  for (std::size_t i = 0; keep > 0 && names.size() > keptOthers && i < names.size() - keptOthers; ++i) {
    if (names[i] != name) (void)dosfs::RemoveFolder(backups.fd.get(), names[i]);
  }
  return where;
}

std::vector<Backup> ListBackups(const DosFiles& files, std::string& problem) {
  std::vector<Backup> all;
  // A game directory that already has a problem passes it on and lists nothing.
  if (!files.Problem().empty()) {
    problem = files.Problem();
    return all;
  }
  const dosfs::GameDir& game = files.Folder();
  const dosfs::SubFolder backups = dosfs::OpenSubFolder(game.folder.get(), kBackupFolder, false, game);
  if (!backups.fd.valid()) {
    // A BACKUPS that does not exist is no problem: an empty list and an empty problem.
    if (backups.error != ENOENT) problem = backups.problem.empty() ? "BACKUPS cannot be opened" : backups.problem;
    return all;
  }
  for (const std::string& e : dosfs::FolderEntries(backups.fd.get())) all.push_back(Examine(backups.fd.get(), e, nullptr));
  return all;
}

bool ReadBackup(const DosFiles& files, std::string_view name, Backup& backup,
                std::vector<std::vector<uint8_t>>& contents, std::string& problem) {
  files.RequireUsable();
  const dosfs::GameDir& game = files.Folder();
  const dosfs::SubFolder backups = dosfs::OpenSubFolder(game.folder.get(), kBackupFolder, false, game);
  if (!backups.fd.valid()) {
    problem = backups.problem;
    return false;
  }
  struct stat st {};
  // No entry under that name gives false with problem untouched; any existing entry is examined,
  // and Examine reports one that is not a folder.
  if (dosfs::StatEntry(backups.fd.get(), std::string(name), st) != 0) return false;
  backup = Examine(backups.fd.get(), std::string(name), &contents);
  return true;
}

void RestoreFiles(DosFiles& files, const Backup& backup, const std::vector<std::vector<uint8_t>>& contents) {
  const DosFiles::WriteLock lock(files);
  // One change, as a reset is: killed half-way, the next run that takes the game lock
  // finishes it, and the game is never part old, part restored.
  GameChange change(files);
  // contents[i] must line up with backup.files[i], as ReadBackup fills it; a game file the backup
  // does not list is left alone.
  for (std::size_t i = 0; i < backup.files.size(); ++i) {
    if (backup.files[i].present) {
      change.Add(files.Stage(backup.files[i].name, contents[i]));
    } else {
      change.Erase(backup.files[i].name);
    }
  }
  change.Commit();
}

std::vector<std::pair<std::string, std::string>> BackupProblems(const DosFiles& files) {
  std::vector<std::pair<std::string, std::string>> problems;
  std::string problem;
  const std::vector<Backup> backups = ListBackups(files, problem);
  if (!problem.empty()) problems.emplace_back(kBackupFolder, problem);
  // Unusual room: more than four times what the game's files take now, and a megabyte.
  uint64_t game = 0;
  // A file that cannot be opened counts as zero, so with no game the limit is just 1 MiB.
  for (const char* name : kBackedUpFiles) {
    int fd = -1;
    struct stat st {};
    if (files.OpenToRead(name, fd) != 0) continue;
    if (::fstat(fd, &st) == 0) game += static_cast<uint64_t>(st.st_size);
    ::close(fd);
  }
  // Example: a game of 300000 bytes gives 4 * 300000 + 1048576 = 2248576.
  const uint64_t unusual = 4 * game + (1u << 20);
  for (const Backup& b : backups) {
    const std::string where = std::string(kBackupFolder) + "/" + LoggedText(b.name);
    if (!b.whole()) {
      std::string faults;
      for (const std::string& f : b.faults) faults += (faults.empty() ? "" : ", ") + f;
      problems.emplace_back(where, "not whole (" + faults + "); restore refuses it");
    }
    // Only the first unlisted entry is named, with "and more" standing for the rest.
    if (b.bytes > unusual) {
      problems.emplace_back(where, "takes " + std::to_string(b.bytes) + " bytes, more than four times the game (" +
                         std::to_string(game) + " bytes)" +
                         (b.extra.empty() ? "" : "; it holds files its list does not name: " + LoggedText(b.extra.front()) +
                                                     (b.extra.size() > 1 ? " and more" : "")));
    }
  }
  return problems;
}

}  // namespace qn

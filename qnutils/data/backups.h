// BACKUPS: the game as it was before each reset and each restore, so that a typo in a
// timed job or a key pressed too soon costs no one their empire.
//
// Each backup is a folder of the game directory's BACKUPS folder, named by the local date
// and time it was made (YYYYMMDD-HHMMSS, "-02" and on when that name is taken), so the
// names sort by age. It holds the files a reset writes or erases, as they were, and
// BACKUP.LST: when, by whom and before what it was made, the players then, and each
// file's name, size and CRC-32 (or that the game had no such file). A backup is whole
// when every file its list names is there with that size and checksum. The DOS game
// opens its own files by name and never looks into the folder.
//
// The folders are made and read with the game directory's rules (dosfs/sub_folder.h):
// never through a link, only regular files read back, new files with the group's modes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace qn {

class DosFiles;

inline constexpr char kBackupFolder[] = "BACKUPS";
inline constexpr char kBackupList[] = "BACKUP.LST";
// What a backup holds: the files a reset writes or erases.
inline constexpr std::array<const char*, 7> kBackedUpFiles = {"QN6REG.DAT", "GAMESET.QN", "EMPIRES.QN", "EVENTS.QN",
                                                              "EVENTS2.QN", "REPORTS.QN", "MESSAGES.QN"};

// How many backups are kept: QNUTILS_BACKUPS (0 to 999; 0 makes none) where set to such a
// number, else 7. From the environment only: a file in the group's folder could be
// changed by any member.
int BackupsToKeep(const char* setting);

// CRC-32 as zip and gzip compute it.
uint32_t Crc32(std::span<const uint8_t> bytes);

struct BackupFile {
  std::string name;
  bool present = false;  // false: the game had no such file, and a restore erases it
  uint64_t size = 0;
  uint32_t crc = 0;
};

struct Backup {
  std::string name;    // its folder in BACKUPS
  std::string made;    // "2026-12-13 20:47:00 +0100"
  std::string by;      // the account
  std::string before;  // "reset", "restore"
  int players = -1;    // player empires then (the computer empire not counted); -1 unknown
  std::vector<BackupFile> files;
  uint64_t bytes = 0;  // what everything in its folder takes
  std::vector<std::string> faults;  // why it is not whole: "EMPIRES.QN missing", ...
  std::vector<std::string> extra;   // entries its list does not name

  bool whole() const { return faults.empty(); }
};

// Copies the game's files into a new backup made `now`, before `what` ("reset",
// "restore"), then removes the oldest backups beyond `keep` (never the one named
// `spare`). Returns its folder, "BACKUPS/<name>"; "" when `keep` is 0 or there is no game
// to keep (no file but QN6REG.DAT). When the backup
// cannot be made whole (a full disk, a BACKUPS that is no folder of ours) what was made of
// it is removed and the error is raised (101 for a full disk) with a message that
// nothing of the game was changed; the caller changes nothing then.
std::string MakeBackup(DosFiles& files, const DateTime& now, std::string_view what, int keep,
                       std::string_view spare = {});

// The backups, oldest first, each checked; `problem` says why BACKUPS cannot be read
// (empty when it can, or when there is none).
std::vector<Backup> ListBackups(const DosFiles& files, std::string& problem);

// The backup of that name, checked, with the bytes of its files in `contents` (by file,
// in the order of its list; empty for a file the game did not have). False when there is
// no such backup.
bool ReadBackup(const DosFiles& files, std::string_view name, Backup& backup,
                std::vector<std::vector<uint8_t>>& contents, std::string& problem);

// Puts a whole backup's files in place of the game's as one all-or-nothing change
// (platform/game_change.h): all staged first, so a failure before the first is in place
// leaves the game as it was; then the files the game did not have then erased and the
// others put in place, finished by the next run if this one is killed.
void RestoreFiles(DosFiles& files, const Backup& backup, const std::vector<std::vector<uint8_t>>& contents);

// What `check` says of the backups, as (where, what): a BACKUPS that may not be used,
// backups that are not whole, backups that take unusual room.
std::vector<std::pair<std::string, std::string>> BackupProblems(const DosFiles& files);

}  // namespace qn

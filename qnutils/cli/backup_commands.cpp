// qnutils backups and qnutils restore NAME: the game as it was before a reset, listed and
// put back.
#include <cstdio>
#include <cstdlib>

#include "cli/commands.h"
#include "cli/game_hold.h"
#include "data/backups.h"
#include "data/change_log.h"

namespace qn {

namespace {

// The backup's faults joined with ", ", empty when it has none.
std::string Faults(const Backup& b) {
  std::string text;
  for (const std::string& f : b.faults) text += (text.empty() ? "" : ", ") + f;
  return text;
}

}  // namespace

int BackupsCommand(Command& c) {
  // Any problem from ListBackups fails the command before a single line is printed.
  if (!c.args.empty()) return c.Usage("unexpected \"" + c.args.front() + "\"");
  std::string problem;
  const std::vector<Backup> backups = ListBackups(c.GameFiles(), problem);
  if (!problem.empty()) return c.Fail(problem);
  for (const Backup& b : backups) {
    char size[32];
    std::snprintf(size, sizeof size, "%8.1f kB", static_cast<double>(b.bytes) / 1000.0);
    const std::string name = LoggedText(b.name);
    // Names are padded to 18 columns, and a missing creation time shows as 25 question marks.
    // Players are right-aligned in three columns (7 gives "  7", a negative count "  ?"), and
    // 12345 bytes print as "    12.3 kB".
    c.out << name << std::string(name.size() < 18 ? 18 - name.size() : 0, ' ') << "  " << (b.made.empty() ? std::string(25, '?') : LoggedText(b.made)) << "  "
          << (b.players < 0 ? std::string("  ?") : (b.players < 10 ? "  " : b.players < 100 ? " " : "") +
                                                       std::to_string(b.players))
          << " players  " << size;
    if (!b.before.empty()) c.out << "  before " << LoggedText(b.before);
    if (!b.by.empty()) c.out << " by " << LoggedText(b.by);
    if (!b.whole()) c.out << "  NOT WHOLE: " << Faults(b);
    c.out << '\n';
  }
  return kCommandOk;
}

int RestoreCommand(Command& c) {
  if (c.args.size() != 1) return c.Usage(c.args.empty() ? "which backup? (see qnutils backups)" : "one backup at a time");
  const std::string& name = c.args.front();
  // An empty name, ".", ".." or any name with '/' names no single entry of the backup folder, so
  // it is refused before any lock is taken.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return c.Usage("\"" + LoggedText(name) + "\" is no backup's name (see qnutils backups)");
  // The game lock is taken first, then the write lock held for the whole restore.
  if (const int code = TakeGameLock(c); code != kCommandOk) return code;
  DosFiles files = c.GameFiles();
  // From the check of the backup until the last file is in place.
  const DosFiles::WriteLock lock(files);
  Backup backup;
  std::vector<std::vector<uint8_t>> contents;
  std::string problem;
  // ReadBackup returning false with an empty problem means no such backup exists.
  if (!ReadBackup(files, name, backup, contents, problem))
    return c.Fail(problem.empty() ? "no backup " + LoggedText(name) + " in " + kBackupFolder + " (see qnutils backups)"
                                  : problem);
  // A backup with faults is refused before any file is written, so the game is left as it was.
  if (!backup.whole())
    return c.Fail("backup " + LoggedText(name) + " is not whole (" + Faults(backup) + "); nothing was restored");
  // The game as it is goes into a backup of its own first, so a restore can be undone.
  const std::string kept =
      MakeBackup(files, c.clock(), "restore", BackupsToKeep(std::getenv("QNUTILS_BACKUPS")), name);
  RestoreFiles(files, backup, contents);
  const std::string from = std::string(kBackupFolder) + "/" + LoggedText(name);
  if (c.verbose) {
    c.out << "The game of " << from << " is back";
    c.out << (kept.empty() ? "; no backup was kept of the game before (QNUTILS_BACKUPS=0).\n"
                           : "; the game before it is in " + kept + "\n");
  }
  // The log entry names the source backup, its creation time and player count, and the backup of
  // the replaced game when one was kept.
  return c.LogFailure(LogChange(files, c.clock(), "restore",
                                "game restored from " + from + " (made " + LoggedText(backup.made) + ", " +
                                    std::to_string(backup.players) + " players)" +
                                    (kept.empty() ? "" : "; the game before kept in " + kept)));
}

}  // namespace qn

/*
 * Makes a change to several game files finishable after an interruption. A ChangeNote lists files
 * to erase and staged temporary copies to rename over their files. WriteChangeNote stores it
 * durably under kChangeNoteFile through a temporary file, a sync and a rename. ApplyChange carries
 * it out, and RemoveChangeNote deletes it afterwards. FindUnfinishedChange reads and parses a note
 * left behind, and FinishUnfinishedChange applies it and then removes it. A FileFaultSeam, when
 * set, can return an error number for any step, so failures can be injected step by step.
 */
#include "dosfs/change_note.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dosfs/dos_names.h"
#include "dosfs/links.h"
#include "dosfs/new_file.h"
#include "dosfs/open_file.h"
#include "dosfs/shown.h"
#include "dosfs/temporary.h"

namespace dosfs {

namespace {

constexpr std::string_view kFirstLine = "QNUTILS change 1";
constexpr std::string_view kLastLine = "end";
// At most this many bytes are read. A longer note is cut short and then fails to parse, because
// its text no longer ends on the end line.
constexpr std::size_t kLongestChangeNote = 64 * 1024;

// A bare entry of the game directory: no folder, nothing a line or a space could split.
bool BareName(std::string_view name) {
  // Rejects the empty name, "." and "..". Any byte up to space, DEL, or either slash rejects the
  // name too, so "QN6.DAT" passes and "a b" fails.
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

// With no seam installed, every step proceeds: 0 means no injected error.
int Ask(const FileFaultSeam& faults, Step step, const std::string& file) { return faults ? faults(step, file) : 0; }

// Joins names for messages: {"A", "B", "C"} gives "A, B and C", one name stands alone, and none
// gives "".
std::string List(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

// One line per entry, each ending in a newline, between the fixed first and last lines that
// FromText requires.
std::string ChangeNote::Text() const {
  std::string text = std::string(kFirstLine) + "\n";
  for (const std::string& name : erased) text += "erase " + name + "\n";
  for (const Rename& r : renamed) text += "rename " + r.file + " " + r.temporary + "\n";
  return text + std::string(kLastLine) + "\n";
}

// Returns nothing unless the text is whole. Every line must end in a newline, the first and last
// lines must match, and each line between must be a valid erase or rename entry.
std::optional<ChangeNote> ChangeNote::FromText(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() < 2 || lines.front() != kFirstLine || lines.back() != kLastLine) return std::nullopt;
  ChangeNote note;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.starts_with("erase ") && BareName(line.substr(6))) {
      note.erased.push_back(line.substr(6));
      continue;
    }
    // The search for the space starts after "rename ". "rename F T" splits at the first space
    // after the prefix into file F and temporary T.
    const std::size_t space = line.find(' ', 7);
    if (!line.starts_with("rename ") || space == std::string::npos) return std::nullopt;
    Rename r{line.substr(7, space - 7), line.substr(space + 1)};
    // The temporary name must also pass IsTemporaryName; ApplyChange later checks that it is named
    // after its target.
    if (!BareName(r.file) || !BareName(r.temporary) || !IsTemporaryName(r.temporary)) return std::nullopt;
    note.renamed.push_back(std::move(r));
  }
  return note;
}

// Lists renamed files before erased ones.
std::string ChangeNote::Files() const {
  std::vector<std::string> names;
  for (const Rename& r : renamed) names.push_back(r.file);
  names.insert(names.end(), erased.begin(), erased.end());
  return List(names);
}

// Writes the note to a temporary file, syncs it, closes it and renames it into place, then syncs
// the folder so the rename lasts. A failure at any step removes the temporary file and reports
// that step.
Failure WriteChangeNote(int game, const ChangeNote& note, const FileFaultSeam& faults) {
  const std::string file = kChangeNoteFile;
  if (const int err = Ask(faults, Step::Create, file)) return {Step::Create, err};
  std::string temp;
  const int fd = CreateTemporary(file, temp, 0600, game);
  if (fd < 0) return {Step::Create, errno};
  // Any member's run that finds it must be able to finish the change.
  ShareNewFile(fd, game);
  // Used only while fd is still open; after the close, the failures below unlink the file without
  // closing it again.
  const auto fail = [&](Step step, int err) -> Failure {
    if (fd >= 0) ::close(fd);
    ::unlinkat(game, temp.c_str(), 0);
    return {step, err};
  };
  const std::string text = note.Text();
  int err = Ask(faults, Step::Write, file);
  // A short write that leaves errno at 0 is reported as ENOSPC, so the failure always carries an
  // error.
  if (err == 0 && WriteAt(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0) != text.size()) {
    err = errno != 0 ? errno : ENOSPC;
  }
  if (err != 0) return fail(Step::Write, err);
  err = Ask(faults, Step::Sync, file);
  if (err == 0 && !Sync(fd)) err = errno;
  if (err != 0) return fail(Step::Sync, err);
  err = ::close(fd) != 0 ? errno : 0;
  // An injected Close error replaces the real result, even when the real close succeeded.
  if (const int injected = Ask(faults, Step::Close, file)) err = injected;
  if (err != 0) {
    ::unlinkat(game, temp.c_str(), 0);
    return {Step::Close, err};
  }
  err = Ask(faults, Step::Rename, file);
  // Renames over the note's name as FindDosName finds it in the folder.
  if (err == 0 && ::renameat(game, temp.c_str(), game, FindDosName(game, file).c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlinkat(game, temp.c_str(), 0);
    return {Step::Rename, err};
  }
  SyncFolder(game);
  return {};
}

// Erases first, skipping silently any file whose erase is injected to fail, cannot be resolved, or
// is protected. Then renames in order and stops at the first failure; when file is not null, it
// names the file being renamed.
Failure ApplyChange(int game, const ChangeNote& note, const FileFaultSeam& faults, std::string* file) {
  for (const std::string& name : note.erased) {
    if (Ask(faults, Step::Erase, name) != 0) continue;
    const std::string entry = FindDosName(game, name);
    // As DOS refused: a file without any write bit is read-only, as the attribute was, and
    // stays, and so does anything but a regular file; a link is judged by where it leads.
    const Target target = Resolve(entry, game);
    if (target.error != 0) continue;
    if (target.exists && (!S_ISREG(target.st.st_mode) || (target.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) {
      continue;
    }
    (void)::unlinkat(game, entry.c_str(), 0);
  }
  // Syncs the folder so the erasures last before any rename begins.
  if (!note.erased.empty()) SyncFolder(game);
  for (const ChangeNote::Rename& r : note.renamed) {
    if (file != nullptr) *file = r.file;
    if (const int err = Ask(faults, Step::Rename, r.file)) return {Step::Rename, err};
    const Target target = Resolve(FindDosName(game, r.file), game);
    if (target.error != 0) return {Step::Rename, target.error};
    // The staged copy stands beside the file itself, a link's target's when the name is a
    // link, and is named after it.
    if (!r.temporary.starts_with(target.name + ".")) return {Step::Rename, EACCES};
    struct stat st {};
    if (::fstatat(target.folder.get(), r.temporary.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // A missing temporary counts as already renamed, so running the note a second time after a
      // partial run still completes it.
      if (errno == ENOENT) continue;  // renamed already
      return {Step::Rename, errno};
    }
    if (!S_ISREG(st.st_mode)) return {Step::Rename, EACCES};
    if (::renameat(target.folder.get(), r.temporary.c_str(), target.folder.get(), target.name.c_str()) != 0) {
      return {Step::Rename, errno};
    }
    SyncFolder(target.folder.get());
  }
  return {};
}

// A note that is already gone counts as removed; only other unlink errors fail.
Failure RemoveChangeNote(int game, const FileFaultSeam& faults) {
  if (const int err = Ask(faults, Step::Erase, kChangeNoteFile)) return {Step::Erase, err};
  if (::unlinkat(game, FindDosName(game, kChangeNoteFile).c_str(), 0) != 0 && errno != ENOENT) {
    return {Step::Erase, errno};
  }
  SyncFolder(game);
  return {};
}

// With a parsed note, it names the files, for example "an unfinished change of A and B (path)".
std::string UnfinishedChange::Describe() const {
  const std::string where = " (" + Shown(path) + ")";
  if (!note) return "an unfinished change" + where;
  return "an unfinished change of " + note->Files() + where;
}

// found stays false when the folder is unusable or no note exists; path is still set whenever the
// folder is usable. A note that is found but cannot be read or parsed gets a problem text instead
// of a note.
UnfinishedChange FindUnfinishedChange(const GameDir& game) {
  UnfinishedChange change;
  if (!game.usable()) return change;
  const int dir = game.folder.get();
  const std::string entry = FindDosName(dir, kChangeNoteFile);
  change.path = Join(game.path, entry);
  struct stat st {};
  if (::fstatat(dir, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return change;
  change.found = true;
  const int fd = OpenRegular(entry, O_RDONLY, 0, dir);
  if (fd < 0) {
    change.problem = Shown(change.path) + " cannot be read (" + std::strerror(errno) +
                     "): it is not a note this program wrote; look at the game files (qnutils check), then remove it";
    return change;
  }
  std::string text(kLongestChangeNote, '\0');
  text.resize(ReadAt(fd, reinterpret_cast<uint8_t*>(text.data()), text.size(), 0));
  ::close(fd);
  change.note = ChangeNote::FromText(text);
  if (!change.note) {
    change.problem = Shown(change.path) +
                     " is not a whole change note: look at the game files (qnutils check), then remove it";
  }
  return change;
}

// Does nothing more when there is no note or it has a problem. Otherwise it applies the note, then
// removes it, and sets problem if either step fails.
UnfinishedChange FinishUnfinishedChange(const GameDir& game, const FileFaultSeam& faults) {
  UnfinishedChange change = FindUnfinishedChange(game);
  if (!change.found || !change.problem.empty()) return change;
  const int dir = game.folder.get();
  std::string file;
  Failure failure = ApplyChange(dir, *change.note, faults, &file);
  if (!failure) {
    // Switches file to the note's own name, so a failure in the removal is reported as removing
    // the note.
    file = kChangeNoteFile;
    failure = RemoveChangeNote(dir, faults);
  }
  if (failure) {
    change.problem = change.Describe() + " could not be finished: " +
                     (file == kChangeNoteFile ? "removing the note" : "putting the new " + file + " in place") +
                     " failed (" + std::strerror(failure.error) + ")";
  }
  return change;
}

}  // namespace dosfs

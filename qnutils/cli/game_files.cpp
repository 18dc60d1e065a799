/*
 * Reads the game's names record and empire table, each as the first fixed-size record of its file,
 * through a read-only file. ReadRecordFile opens the file, checks its size and reads only that
 * record; it also reports whether the file was missing, so each caller chooses what a missing file
 * means. ReadNames can fall back to the default names, while ReadEmpires always fails. Any failure
 * leaves its reason in `error`.
 */
#include "cli/game_files.h"

#include <algorithm>
#include <vector>

#include "platform/read_only_file.h"

namespace qn {

namespace {

// The file's first record of `size` bytes, when it holds one. Only that record is read:
// whatever follows it, however much, is not the subcommands' business.
std::optional<std::vector<uint8_t>> ReadRecordFile(const DosFiles& files, const std::string& name, std::size_t size,
                                                   bool& missing, std::string& error) {
  ReadOnlyFile file;
  const int code = file.Open(files, name);
  // Set before any branch, so the caller learns whether the file was missing even when it returns
  // nothing.
  missing = code == dos::kFileNotFound;
  std::vector<uint8_t> bytes;
  if (missing) {
    error = name + ": no such file";
  } else if (code != 0) {
    error = name + ": cannot be read (error " + std::to_string(code) + ")";
  } else if (file.size() < static_cast<int64_t>(size)) {
    error = name + ": shorter than one record (" + std::to_string(file.size()) + " of " + std::to_string(size) +
            " bytes)";
  } else {
    bytes.resize(size);
    if (file.ReadAt(0, bytes)) return bytes;
    // ReadAt gives no code of its own, so the disk read error stands in the message.
    error = name + ": cannot be read (error " + std::to_string(dos::kDiskReadError) + ")";
  }
  return std::nullopt;
}

}  // namespace

std::optional<NamesRecord> ReadNames(const DosFiles& files, bool missingIsDefault, std::string& error) {
  NamesRecord names;
  bool missing = false;
  const auto bytes = ReadRecordFile(files, kNamesFile, NamesRecord::kSize, missing, error);
  if (bytes) {
    std::copy_n(bytes->begin(), NamesRecord::kSize, names.bytes.begin());
  } else if (missing && missingIsDefault) {
    DefaultNamesRecord(names);
  } else {
    // A missing file fails here only when `missingIsDefault` is false.
    if (missing) error += " (qnutils makes it on its first run)";
    return std::nullopt;
  }
  return names;
}

std::optional<EmpireTable> ReadEmpires(const DosFiles& files, std::string& error) {
  bool missing = false;
  const auto bytes = ReadRecordFile(files, kEmpireFile, EmpireTable::kFileSize, missing, error);
  if (!bytes) {
    if (missing) error += " (a reset makes it)";
    return std::nullopt;
  }
  EmpireTable table;
  // The span has exactly the size that was read.
  table.FromBytes(std::span<const uint8_t, EmpireTable::kFileSize>(bytes->data(), EmpireTable::kFileSize));
  return table;
}

}  // namespace qn

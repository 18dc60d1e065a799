/*
 * Finds the entry of a Unix folder that a DOS file name means, where DOS ignores letter case.
 * FindDosName first asks for the exact name and only reads the whole folder when that is not
 * there. During that read it compares each entry with SameDosName, which folds only a-z to upper
 * case.
 */
#include "platform/dos_names.h"

#include <dirent.h>
#include <string>
#include <sys/stat.h>

namespace qn {

namespace {

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

std::filesystem::path FindDosName(const std::filesystem::path& dir, std::string_view name) {
  const std::filesystem::path exact = dir / std::string(name);
  struct stat st {};
  if (::lstat(exact.c_str(), &st) == 0) return exact;

  // An empty dir means the current folder.
  DIR* folder = ::opendir(dir.empty() ? "." : dir.c_str());
  if (folder == nullptr) return exact;  // the open that follows says why
  std::string best;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view found = entry->d_name;
    // Keeping the lowest in byte order makes the pick independent of readdir's order: with
    // Empires.qn and EMPIRES.QN both present, EMPIRES.QN wins, since 'M' sorts before 'm'.
    if (SameDosName(found, name) && (best.empty() || found < best)) best = found;
  }
  ::closedir(folder);
  return best.empty() ? exact : dir / best;
}

}  // namespace qn

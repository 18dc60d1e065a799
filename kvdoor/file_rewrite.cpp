#include "file_rewrite.h"

#include <filesystem>
#include <span>

#include "dosfs/folder_lock.h"
#include "dosfs/rewrite.h"

namespace qn::kvdoor {

int RewriteWholeFile(const std::string& path, std::string_view bytes) {
  dosfs::Rewrite rewrite;
  const std::span<const uint8_t> contents(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (const dosfs::Failure failure = rewrite.Stage(path, contents)) return failure.error;
  if (!rewrite.inPlace()) return rewrite.Commit().error;
  // Two runs overwriting one file in place at once would mix their bytes.
  dosfs::LockWait wait;
  wait.limit = kDoorLockWait;
  // The path is UTF-8 on every system (a plain std::string would be read in Windows's ANSI
  // code page).
  const std::filesystem::path file(std::u8string(path.begin(), path.end()));
  const dosfs::FolderLock lock(file.parent_path().string(), wait);
  if (lock.busy()) return kLockBusy;
  return rewrite.Commit().error;
}

}  // namespace qn::kvdoor

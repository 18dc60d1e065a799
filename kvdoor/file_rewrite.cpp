#include "file_rewrite.h"

#include <filesystem>
#include <span>

#include "dosfs/folder_lock.h"
#include "dosfs/rewrite.h"

namespace qn::kvdoor {
namespace {

RewriteResult ResultOf(const dosfs::Failure& failure) {
  if (!failure) return RewriteResult::kWritten;
  const bool opening = failure.step == dosfs::Step::Create || failure.step == dosfs::Step::Open;
  return opening ? RewriteResult::kCannotCreate : RewriteResult::kWriteFailed;
}

}  // namespace

RewriteResult RewriteWholeFile(const std::string& path, std::string_view bytes) {
  dosfs::Rewrite rewrite;
  const std::span<const uint8_t> contents(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (const dosfs::Failure failure = rewrite.Stage(path, contents)) return ResultOf(failure);
  if (!rewrite.inPlace()) return ResultOf(rewrite.Commit());
  // Two runs overwriting one file in place at once would mix their bytes.
  const dosfs::FolderLock lock(std::filesystem::path(path).parent_path().string());
  return ResultOf(rewrite.Commit());
}

}  // namespace qn::kvdoor

// A fresh folder of a test's own, removed with everything in it when the test is done. The
// tests of both builds, and of other clones, run at the same time: every folder gets a name
// no other has, never a fixed one, and is private to this user as mkdtemp's are (Windows
// has no mkdtemp: random names are tried until one is new, on both systems alike).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "dosfs/random_number.h"

namespace qn::testing_support {

class TempDir {
 public:
  // `prefix` says which tests made the folder (seen under /tmp when a test is killed);
  // `parent` is where it goes.
  explicit TempDir(std::string_view prefix = "qn-test",
                   const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path candidate =
          parent / (std::string(prefix) + "-" + std::to_string(dosfs::RandomNumber() % 1000000000));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) {
        std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
        path_ = candidate;
        return;
      }
      if (error) throw std::runtime_error("cannot make a folder in " + parent.string() + ": " + error.message());
    }
    throw std::runtime_error("no new folder name in " + parent.string());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace qn::testing_support

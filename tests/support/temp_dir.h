// A fresh folder of a test's own, removed with everything in it when the test is done. The
// tests of both builds, and of other clones, run at the same time: every folder gets a name
// no other has (mkdtemp), never a fixed one.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace qn::testing_support {

class TempDir {
 public:
  // `prefix` says which tests made the folder (seen under /tmp when a test is killed);
  // `parent` is where it goes.
  explicit TempDir(std::string_view prefix = "qn-test",
                   const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
    path_ = pattern;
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

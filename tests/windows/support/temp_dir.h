// The Windows form of tests/support/temp_dir.h (the Windows tests' include path finds this
// one first): a fresh folder of a test's own, under a name no other run has, removed with
// everything in it when the test is done. Windows has no mkdtemp: a random name is tried
// until one is new.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace qn::testing_support {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "qn-test",
                   const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path candidate = parent / (std::string(prefix) + "-" + std::to_string(random() % 1000000000));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) {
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

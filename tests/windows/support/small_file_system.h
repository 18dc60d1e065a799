// The Windows form of tests/support/small_file_system.h: Windows (and Wine) cannot mount a
// small disk over a folder, so mounted() is false and the tests that fill a real disk
// skip; tests/windows/CMakeLists.txt leaves them out of the Windows run with that reason.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>

namespace qn::testing_support {

class SmallFileSystem {
 public:
  SmallFileSystem(const std::filesystem::path&, std::size_t) {}
  bool mounted() const { return false; }
  void LeaveFree(std::size_t) const { throw std::logic_error("no small file system on Windows"); }
};

}  // namespace qn::testing_support

// For the data-file tests: a fresh directory per test, removed afterwards, helpers for
// file bytes and faults, and the code of a run-time error.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/runtime.h"
#include "small_file_system.h"
#include "temp_dir.h"

namespace qn::testing_support {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline void MakeReadOnly(const std::filesystem::path& p) {
  std::filesystem::permissions(p, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                      std::filesystem::perms::others_read);
}

// A fault seam that fails the nth call (1-based) of `op` on `name` with `err`.
inline std::function<int(FileOp, std::string_view)> FailNth(FileOp op, std::string name, int n, int err) {
  auto calls = std::make_shared<int>(0);
  return [=](FileOp o, std::string_view file) {
    if (o != op || file != name) return 0;
    return ++*calls == n ? err : 0;
  };
}

// The number of the run-time error `f` ends with, or 0 when it ends normally.
inline int RunErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunError& e) {
    return e.code();
  }
  return 0;
}

}  // namespace qn::testing_support

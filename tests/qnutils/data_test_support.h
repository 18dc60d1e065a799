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

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/dos_file.h"
#include "platform/runtime.h"

namespace qn::testing_support {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qn-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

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

// A small tmpfs mounted over `dir` while the object lives: a disk that really fills up.
// Mounting needs root (the test command runs as root in CI); mounted() says whether it
// worked, so a test can skip with a message elsewhere.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::filesystem::path& dir, std::size_t bytes) : dir_(dir) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }

  // Fills the disk with a file named FILLER until no more than `bytes` are left free.
  void LeaveFree(std::size_t bytes) const {
    struct statvfs vfs {};
    if (::statvfs(dir_.c_str(), &vfs) != 0) throw std::runtime_error("statvfs failed");
    const std::size_t avail = static_cast<std::size_t>(vfs.f_bavail) * vfs.f_frsize;
    if (avail <= bytes) return;
    WriteBytes(dir_ / "FILLER", Bytes(avail - bytes, 0xAA));
  }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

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

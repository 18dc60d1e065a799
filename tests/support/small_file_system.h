// A small tmpfs mounted over a folder while the object lives: a disk that really fills
// up. Mounting needs root (the test command runs as root in CI); mounted() says whether
// it worked, so a test can skip with a message elsewhere.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace qn::testing_support {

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
    const int fd = ::open((dir_ / "FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot make the filler");
    const std::string block(4096, '\xAA');
    for (std::size_t left = avail - bytes; left > 0;) {
      const ssize_t n = ::write(fd, block.data(), std::min(left, block.size()));
      if (n <= 0) break;
      left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
  }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

}  // namespace qn::testing_support

// Tests that play more than one user: a folder every user can reach, and a body run in
// a child process that has become another user first. Switching users needs root; the
// test command runs as root in CI.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace qn::testing_support {

// A fresh folder under /tmp that any user may enter (the build tree may sit in a folder
// only its owner can), removed with everything in it at the end.
class ReachableDir {
 public:
  ReachableDir() {
    std::string pattern = "/tmp/qn-shared-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    ::chmod(path_.c_str(), 0755);
  }
  ~ReachableDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ReachableDir(const ReachableDir&) = delete;
  ReachableDir& operator=(const ReachableDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Runs `body` in a child process as `uid` (primary group its own number, also a member
// of `group`) and gives what it returned; 250 when the child could not become that
// user, 251 when the body threw.
inline int RunAsUser(uid_t uid, gid_t group, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const gid_t groups[] = {group};
    if (::setgroups(1, groups) != 0 || ::setgid(static_cast<gid_t>(uid)) != 0 || ::setuid(uid) != 0) ::_exit(250);
    int code = 251;
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 252;
}

}  // namespace qn::testing_support

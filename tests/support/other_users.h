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

#include "temp_dir.h"

namespace qn::testing_support {

// A fresh folder under /tmp that any user may enter (the build tree may sit in a folder
// only its owner can), removed with everything in it at the end.
class ReachableDir : public TempDir {
 public:
  ReachableDir() : TempDir("qn-shared", "/tmp") { ::chmod(path().c_str(), 0755); }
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

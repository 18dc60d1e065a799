// Runs the real kvdoor program in a directory of its own and collects what
// it leaves behind.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

#include "temp_dir.h"

namespace kvtest {

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  void Write(const std::string& name, const std::string& bytes) const;
  void MakeFolder(const std::string& name) const;
  std::optional<std::string> Read(const std::string& name) const;  // nothing if missing
  // Sorted; an empty lock folder KVDOOR.LCK, which every run that writes leaves, is not
  // listed.
  std::vector<std::string> Names() const;

 private:
  qn::testing_support::TempDir dir_{"kvdoor-test"};
  std::string path_ = dir_.path().string();
};

// An ordinary user: its own number as primary group, plus `groups`.
struct RunAsUser {
  uid_t uid;
  std::vector<gid_t> groups;
};

struct ProcessOptions {
  // Largest file the program may write (RLIMIT_FSIZE); writes beyond it fail
  // with EFBIG, also for root.
  std::optional<off_t> fileSizeLimit = std::nullopt;
  // Largest address space the program may map (RLIMIT_AS): more memory than that fails.
  std::optional<rlim_t> addressSpaceLimit = std::nullopt;
  std::optional<mode_t> umask = std::nullopt;
  // Run as this user instead of the test's own (which must then be root).
  std::optional<RunAsUser> user = std::nullopt;
  std::vector<std::string> env = {};  // "NAME=value", set for the program alone
  // The folder the program runs in, when not the test's folder.
  std::optional<std::string> workDir = std::nullopt;
};

struct ProcessResult {
  std::string out;
  std::string err;
  int exitCode = -1;  // -signal when the program was killed
};

ProcessResult RunKvdoor(const TempDir& dir, const std::vector<std::string>& args, const ProcessOptions& options = {});

// Becomes `user` in this process: false when that fails (the caller is not root).
bool BecomeUser(const RunAsUser& user);

}  // namespace kvtest

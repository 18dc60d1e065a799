// Starting a program under test without a fork of the test program. The test program is
// large under the sanitizers, and a fork of it (copying its page tables, then a fault on each
// page it writes while the child shares it) costs a few milliseconds a run.
#pragma once

#include <spawn.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qn::test {

// The files the program starts with, set up in the order given.
class SpawnFiles {
 public:
  SpawnFiles() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnFiles() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnFiles(const SpawnFiles&) = delete;
  SpawnFiles& operator=(const SpawnFiles&) = delete;

  SpawnFiles& Open(int fd, const std::string& path, int flags, mode_t mode = 0) {
    posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), flags, mode);
    return *this;
  }
  SpawnFiles& Dup(int from, int to) {
    posix_spawn_file_actions_adddup2(&actions_, from, to);
    return *this;
  }
  SpawnFiles& ChangeDir(const std::string& dir) {
    posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str());
    return *this;
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Starts `argv` (argv[0] is the program's path) with the test's environment, in which each
// "NAME=value" of `env` is added or replaces the variable of that name.
inline pid_t Spawn(std::vector<std::string> argv, const std::vector<std::string>& env, const SpawnFiles& files) {
  const auto sameName = [](const std::string& variable, const std::string& assignment) {
    const std::size_t equals = assignment.find('=');
    return equals != std::string::npos && variable.compare(0, equals + 1, assignment, 0, equals + 1) == 0;
  };
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    bool replaced = false;
    for (const std::string& assignment : env) replaced = replaced || sameName(variable, assignment);
    if (!replaced) environment.push_back(variable);
  }
  environment.insert(environment.end(), env.begin(), env.end());
  std::vector<char*> args, vars;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (std::string& v : environment) vars.push_back(v.data());
  vars.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], files.get(), nullptr, args.data(), vars.data()) != 0)
    throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

}  // namespace qn::test

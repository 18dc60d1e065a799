/*
 * Runs the qnutils binary against a fresh game directory inside a temporary folder, and captures
 * its standard output and error in files beside that directory. Those files are named outputName
 * followed by "stdout" or "stderr", then read back into a Result. Run either goes through Start
 * and Finish, or, given an address-space limit, forks by hand so the limit falls on the child
 * alone. Every run shares one environment, which stops the clock through a preloaded library. A
 * Start must be paired with a Finish that uses the same outputName.
 */
#include "qnutils_process.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "preloaded.h"
#include "spawn_program.h"

namespace qn::cli_test {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // If the file cannot be opened, the stream is bad and both iterators compare equal at once,
  // giving an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

GameDir::GameDir() : path_(root_ / "game") { std::filesystem::create_directory(path_); }

void GameDir::Write(const std::string& name, const Bytes& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes GameDir::Read(const std::string& name) const {
  const std::string s = Slurp(path_ / name);
  return Bytes(s.begin(), s.end());
}

std::map<std::string, Bytes> GameDir::Files() const {
  std::map<std::string, Bytes> all;
  for (const auto& e : std::filesystem::directory_iterator(path_)) {
    // The game lock's folder (KVDOOR.LCK) stays once made, as the door's always did; the
    // backups and the change log, which every change adds to, have tests of their own.
    const std::string name = e.path().filename().string();
    // Passing only the file name works because Read joins it onto path_ again.
    if (!e.is_directory() && name != "CHANGES.LOG") all[name] = Read(e.path().filename());
  }
  return all;
}

namespace {

const std::vector<std::string>& ProgramEnvironment() {
  // The vector is static so its strings outlive every run, since putenv in the forked child keeps
  // pointers to them instead of copies.
  static const std::vector<std::string> env = {
      "TZ=UTC", "FAKETIME=1996-03-01 06:00:00", "FAKETIME_DONT_FAKE_MONOTONIC=1",
      std::string("LD_PRELOAD=") + FAKETIME_LIB,
      std::string("ASAN_OPTIONS=") + test::kPreloadedAsanOptions};  // the clock is preloaded
  return env;
}

}  // namespace

std::vector<std::string> GameDir::Argv(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {QNUTILS_BIN, "-C", path_.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

pid_t GameDir::Start(const std::vector<std::string>& args, const std::string& outputName) const {
  return test::Spawn(Argv(args), ProgramEnvironment(),
                     test::SpawnFiles()
                         .Open(1, root_ / (outputName + "stdout"), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                         .Open(2, root_ / (outputName + "stderr"), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                         .Open(0, "/dev/null", O_RDONLY)
                         .ChangeDir(root_));
}

Result GameDir::Finish(pid_t pid, const std::string& outputName) const {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  Result r;
  // A run ended by a signal reports -1.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(root_ / (outputName + "stdout"));
  r.err = ErrorsSoFar(outputName);
  return r;
}

std::string GameDir::ErrorsSoFar(const std::string& outputName) const { return Slurp(root_ / (outputName + "stderr")); }

Result GameDir::Run(const std::vector<std::string>& args, const std::string& outputName,
                    std::optional<std::size_t> addressSpace) const {
  if (!addressSpace) return Finish(Start(args, outputName), outputName);
  const std::filesystem::path outFile = root_ / (outputName + "stdout"), errFile = root_ / (outputName + "stderr");
  std::vector<std::string> argv = Argv(args);
  const pid_t pid = ::fork();
  if (pid == 0) {  // a limit on the address space is set in a process of its own
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = ::open("/dev/null", O_RDONLY);
    // Any failure while setting up the child exits with 127, which Finish reports as the exit
    // code; _exit skips the copied atexit handlers and stdio buffers.
    if (out < 0 || err < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    if (::chdir(root_.c_str()) != 0) ::_exit(127);
    // Soft and hard limits are equal, so the program cannot raise its own limit.
    const rlimit limit{*addressSpace, *addressSpace};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
    for (const std::string& assignment : ProgramEnvironment()) ::putenv(const_cast<char*>(assignment.c_str()));
    std::vector<char*> cargs;
    // cargs points into argv's strings, which must stay alive until execv replaces the process.
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    ::execv(cargs[0], cargs.data());
    ::_exit(127);
  }
  return Finish(pid, outputName);
}

}  // namespace qn::cli_test

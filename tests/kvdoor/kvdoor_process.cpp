#include "kvdoor_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "spawn_program.h"

namespace kvtest {
namespace fs = std::filesystem;

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream file(*this / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + name);
  file.close();
  // The modes a BBS gives its files, whatever the tests' umask: KVDOOR refuses a setup
  // file that others may write.
  fs::permissions(*this / name, fs::perms(0644));
}

void TempDir::MakeFolder(const std::string& name) const { fs::create_directories(*this / name); }

std::optional<std::string> TempDir::Read(const std::string& name) const {
  std::ifstream file(*this / name, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    const std::string name = entry.path().filename().string();
    // The game lock's folder stays from the first run that wrote; the note in it goes
    // with the run, so an empty one is no leftover.
    if (name == "KVDOOR.LCK" && !entry.is_symlink() && entry.is_directory() && fs::is_empty(entry.path())) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Reads both pipes to their end without letting either fill up.
void Drain(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

bool BecomeUser(const RunAsUser& user) {
  return ::setgroups(user.groups.size(), user.groups.data()) == 0 && ::setgid(static_cast<gid_t>(user.uid)) == 0 &&
         ::setuid(user.uid) == 0;
}

ProcessResult RunKvdoor(const TempDir& dir, const std::vector<std::string>& args, const ProcessOptions& options) {
  std::vector<std::string> argv_strings = {KVDOOR_BINARY};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : argv_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int outPipe[2], errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_t child = -1;
  const std::string where = options.workDir.value_or(dir.path());
  if (!options.umask && !options.fileSizeLimit && !options.addressSpaceLimit && !options.user) {
    child = qn::test::Spawn(argv_strings, options.env,
                            qn::test::SpawnFiles()
                                .Open(0, "/dev/null", O_RDONLY)
                                .Dup(outPipe[1], 1)
                                .Dup(errPipe[1], 2)
                                .ChangeDir(where));
  } else if ((child = ::fork()) < 0) {  // a mask, a limit or a user is set in a process of its own
    throw std::runtime_error("fork failed");
  } else if (child == 0) {
    int nullFd = ::open("/dev/null", O_RDONLY);
    ::dup2(nullFd, 0);
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    if (::chdir(where.c_str()) != 0) ::_exit(126);
    if (options.umask) ::umask(*options.umask);
    for (const std::string& assignment : options.env) ::putenv(const_cast<char*>(assignment.c_str()));
    if (options.fileSizeLimit) {
      // An ignored SIGXFSZ stays ignored across exec: the write fails instead.
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit), static_cast<rlim_t>(*options.fileSizeLimit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    if (options.addressSpaceLimit) {
      rlimit limit{*options.addressSpaceLimit, *options.addressSpaceLimit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    // Opened before the user changes: another user may not reach the build tree (a
    // clone in a private folder), yet runs the program all the same.
    const int program = ::open(argv[0], O_RDONLY | O_CLOEXEC);
    if (options.user && !BecomeUser(*options.user)) ::_exit(126);
    ::fexecve(program, argv.data(), environ);
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  ProcessResult result;
  Drain(outPipe[0], errPipe[0], result.out, result.err);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return result;
}

}  // namespace kvtest

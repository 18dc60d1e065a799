/*
 * Runs a command as a child with fork and execvp and waits for it. A child that cannot run the
 * command writes its own line on standard error and exits with kCannotRun. The parent turns the
 * child's end into an exit code.
 */
#include "cli/child_command.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qn {

int RunCommand(std::vector<std::string> command, std::string& error) {
  std::vector<char*> argv;
  for (std::string& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = "cannot start " + command.front() + ": " + std::strerror(errno);
    return -1;
  }
  if (pid == 0) {
    ::execvp(argv[0], argv.data());
    const std::string line = "qnutils hold: cannot run " + command.front() + ": " + std::strerror(errno) + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(kCannotRun);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = "lost " + command.front() + ": " + std::strerror(errno);
      return -1;
    }
  }
  // A signal's end maps as a shell reports it: SIGTERM (15) gives 143.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace qn

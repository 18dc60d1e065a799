// Time from starting a program in an 80x25 pseudo-terminal to its first full screen
// (the cursor being shown once the frame is drawn). Usage: first_screen RUNS PROGRAM...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

static double OneRun(char** argv) {
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  int master = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) std::exit(2);
  if (pid == 0) {
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);  // the UTF-8 character set, as the figures in docs/maintaining.md
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("QNUTILS_CHARSET");
    execv(argv[0], argv);
    _exit(127);
  }
  std::string seen;
  char buf[8192];
  double ms = -1;
  while (true) {
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
    if (seen.find("\x1b[?25h") != std::string::npos) {
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      break;
    }
  }
  kill(pid, SIGTERM);
  // Drain until the child is gone, so it can restore its terminal without blocking.
  while (read(master, buf, sizeof buf) > 0) {
  }
  waitpid(pid, nullptr, 0);
  close(master);
  return ms;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: first_screen RUNS PROGRAM [ARGS...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(OneRun(argv + 2));
  std::sort(times.begin(), times.end());
  std::printf("%-40s median %.2f ms, fastest %.2f ms over %d runs\n", argv[2], times[times.size() / 2], times.front(),
              runs);
  return 0;
}

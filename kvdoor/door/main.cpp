// kvdoor-door: the door command of a BBS for the game.
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "door_options.h"
#include "door_run.h"

namespace {

void Stop(int) { qn::door::gStopRequested = true; }

// The program's own path, for KVDOOR installed beside it. Started through the dynamic
// loader (`ld.so PROGRAM`, as an emulator of another CPU runs it), /proc/self/exe names
// the loader: then the path the program was started by says where it is.
std::string Self(const char* argv0) {
  const std::string started = argv0 != nullptr ? argv0 : "";
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return started;
  path.resize(static_cast<std::size_t>(n));
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  if (started.find('/') == std::string::npos || ::access((folder + "kvdoor").c_str(), X_OK) == 0) return path;
  return started;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const qn::door::ParsedOptions parsed = qn::door::ParseDoorOptions(args);
  if (const std::optional<int> code = qn::door::Answered(parsed)) return *code;
  struct sigaction stop {};
  stop.sa_handler = Stop;
  sigemptyset(&stop.sa_mask);
  for (const int signal : {SIGHUP, SIGTERM, SIGINT}) ::sigaction(signal, &stop, nullptr);
  // A caller who hung up must not end the door while the game still runs under its lock.
  ::signal(SIGPIPE, SIG_IGN);
  return qn::door::RunDoor(parsed.options, Self(argc > 0 ? argv[0] : nullptr));
}

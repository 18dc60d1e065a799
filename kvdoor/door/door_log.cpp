#include "door_log.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "door_options.h"
#include "dosfs/links.h"
#include "dosfs/open_file.h"
#include "messages.h"

namespace qn::door {
namespace {

constexpr const char* kDefaultLog = "KVDOOR.LOG";

// syslog(3) drops lines silently where no daemon listens, as in many containers: look
// for one first, as logger --socket-errors=on did for the script.
bool SystemLogListens() {
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, "/dev/log", sizeof address.sun_path - 1);
  const bool listens = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return listens;
}

}  // namespace

int OpenLogFile(const std::string& path, int at) {
  if (at < 0) at = AT_FDCWD;
  // Doors on two nodes starting at once may both find no log and make it: the one that
  // lost the race looks again and opens the file the other made (EAGAIN).
  for (;;) {
    const dosfs::Target target = dosfs::Resolve(path, at);
    if (target.error == 0 && target.throughLink) {
      errno = EACCES;
      return -1;
    }
    const int fd = dosfs::OpenTarget(target, O_WRONLY | O_APPEND | O_CREAT, 0640);
    if (fd >= 0 || errno != EAGAIN) return fd;
  }
}

void DoorLog::OpenDefault(int game) {
  if (SystemLogListens()) {
    ::openlog(kProgram, LOG_PID, LOG_USER);
    system_ = true;
    return;
  }
  file_ = dosfs::Fd(OpenLogFile(kDefaultLog, game));
}

void DoorLog::Note(const std::string& text) {
  if (system_) {
    ::syslog(LOG_NOTICE, "%s", text.c_str());
    return;
  }
  if (!file_.valid()) return;  // nowhere the sysop would look, and never the caller's screen
  char when[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) != nullptr) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  // One write a line: lines of doors on other nodes appended at the same moment stay whole.
  const std::string line =
      std::string(when) + " " + kProgram + "[" + std::to_string(::getpid()) + "]: " + text + "\n";
  [[maybe_unused]] const ssize_t written = ::write(file_.get(), line.data(), line.size());
}

}  // namespace qn::door

// Which log the door uses, the same on every system; where the default is and how a line
// is written differ (door_log.cpp, door_log_win32.cpp).
#include <cerrno>

#include "door_log.h"
#include "messages.h"

namespace qn::door {

void DoorLog::Open(const std::string& file, int game) {
  if (!file.empty()) {
    file_ = dosfs::Fd(OpenLogFile(file, game));
    if (file_.valid()) return;
    const int error = errno;
    problem_ = "cannot open the log " + kvdoor::Shown(file) + ": " +
               (error == EACCES ? "it is a link, or not a regular file, or may not be written (" +
                                      kvdoor::SystemError(error) + ")"
                                : kvdoor::SystemError(error));
  }
  OpenDefault(game);
  if (!problem_.empty()) Note(problem_);
}

}  // namespace qn::door

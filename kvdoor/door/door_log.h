// The sysop's log of the door: every caller let in or turned away, and why a game could
// not start. Never the caller's screen: behind a BBS that runs doors on standard I/O,
// standard error is the caller's terminal.
#pragma once

#include <string>

#include "dosfs/fd.h"

namespace qn::door {

class DoorLog {
 public:
  // Where the lines go: `file` when given (opened as OpenLogFile says; when it cannot
  // be, the reason goes to the default place and problem() says so), else the system
  // log when there is one, else KVDOOR.LOG in the folder `game` (-1: the current one).
  void Open(const std::string& file, int game);

  // One line, "YYYY-MM-DD HH:MM:SS kvdoor-door[PID]: text" in a file. Texts from
  // outside go through Shown first.
  void Note(const std::string& text);

  const std::string& problem() const { return problem_; }

 private:
  void OpenDefault(int game);

  dosfs::Fd file_;
  bool system_ = false;
  std::string problem_;
};

// Opens `path` to append to, never through a link: a member's link in the game
// directory under the log's name made the BBS's account append to its own files. A new
// file is made only where no link led, and only a regular file is opened. -1 and errno
// (EACCES for a link, a FIFO or a device) when it cannot be. `at`: a folder's descriptor,
// or -1 for the current folder (the only one on Windows, where links are reparse points).
int OpenLogFile(const std::string& path, int at);

}  // namespace qn::door

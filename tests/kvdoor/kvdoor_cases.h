// Builders for the files a run reads and the results it must give, and the
// table row that ties them together.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "kvdoor_process.h"

namespace kvtest {

inline const std::string kBanner = "\nKVDOOR 3.1\n";
inline const std::string kDone = kBanner + "Done!\n";
inline const std::string kCannotWrite = kBanner + "Unable to write to DOORFILE.KV, aborting.\n";

// A setup file as a DOS installer writes it: CR LF line ends.
// Numbers in the order of the file: name, second name, IBM, ANSI, page,
// baud, COM, minutes.
std::string SetupFile(const std::string& path, const std::vector<int>& numbers);

// Lines joined by CR LF, each one ended (DOS text).
std::string DosLines(const std::vector<std::string>& lines);

// The expected door file, built here by hand rather than by the program's
// own formatter.
struct Door {
  std::string name;
  long ansi = -1;
  long ibm = -1;
  long page = 0;
  long baud = 2400;
  long com = 0;
  long minutes = -1;
};
std::string DoorFile(const Door& door);

// A PCBoard record of `size` bytes: spaces, then the given fields.
std::string PcboardRecord(const std::string& speed, const std::string& name, char graphics, std::size_t size = 128);

struct RunCase {
  std::string name;  // test name: letters and digits only
  std::vector<std::pair<std::string, std::string>> files;  // names may lead into the folders
  std::vector<std::string> folders;
  std::vector<std::string> args;
  std::string out;
  int exitCode = 0;
  std::optional<std::string> door;  // DOORFILE.KV afterwards; nothing = there is none
  std::string err = "";             // standard error: the reasons of a failed run
};

inline void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// Runs the case in a fresh directory and checks output, exit code, the door
// file byte for byte, and that nothing else was left behind.
void ExpectRun(const RunCase& c);

// Gives `path` to `uid` and `gid` with `mode`: for the tests that play other users, as root.
inline void Own(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
  ASSERT_EQ(::chown(path.c_str(), uid, gid), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

struct CaseName {
  std::string operator()(const testing::TestParamInfo<RunCase>& info) const { return info.param.name; }
};

}  // namespace kvtest

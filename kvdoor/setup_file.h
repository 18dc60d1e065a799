// The game's setup file: where the BBS door file is, and on which of its
// lines each value stands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qn::kvdoor {

class DosTextFile;

// Lines of the BBS door file, numbered from 1; 0 = not given.
struct SetupValues {
  std::string doorFilePath;  // line 1
  int32_t nameLine = 0;      // line 2
  int32_t secondNameLine = 0;
  int32_t ibmLine = 0;       // line 4 feeds the IBM flag, line 5 the ANSI flag
  int32_t ansiLine = 0;
  int32_t pageLine = 0;
  int32_t baudLine = 0;
  int32_t comLine = 0;
  int32_t timeLine = 0;      // line 9; anything after it is ignored
};

// The one place a setup file (SETUP.KV or the -f file) is opened, so that whatever
// decides whether a setup file may be trusted is decided here for every mode.
// Nothing when it cannot be opened; `error` then holds the system's reason.
std::unique_ptr<DosTextFile> OpenSetupFile(const std::string& name, int& error);

// Reads the first nine lines. A line longer than a piece is read in pieces,
// each taking one line's place; lines the file does not have read as 0.
SetupValues ReadSetup(DosTextFile& file);

}  // namespace qn::kvdoor

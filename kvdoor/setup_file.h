// The game's setup file: where the BBS door file is, and on which of its
// lines each value stands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dosfs/game_dir.h"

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

// The one place a setup file (SETUP.KV or the -f file) is opened. Its first line names
// the file KVDOOR reads and copies into DOORFILE.KV, so a setup file that another member
// of the game directory's group could have written would let them read any file in the
// name of whoever runs KVDOOR (a BBS's ssh key, /etc/shadow for root). It is used only
// as dosfs::UntrustedSetupFile allows: the runner's, root's or the game directory's
// owner's, writable by no one else, in the game directory or a folder as safe.
// Nothing when it cannot be opened (`error` then holds the system's reason) or may not
// be used (`refused` then says why).
std::unique_ptr<DosTextFile> OpenSetupFile(const std::string& name, const dosfs::GameDir& game, int& error,
                                           std::string& refused);

// Reads the first nine lines. A line longer than a piece is read in pieces,
// each taking one line's place; lines the file does not have read as 0.
SetupValues ReadSetup(DosTextFile& file);

}  // namespace qn::kvdoor

#include "setup_file.h"

#include "door_values.h"
#include "dos_file.h"
#include "messages.h"
#include "text_routines.h"

namespace qn::kvdoor {

std::unique_ptr<DosTextFile> OpenSetupFile(const std::string& name, const dosfs::GameDir& game, int& error,
                                           std::string& refused) {
  dosfs::Target where;
  std::unique_ptr<DosTextFile> file = DosTextFile::Open(name, &error, &where);
  if (!file) return nullptr;
  // Judged by the open descriptor and the folder it was found in.
  refused = dosfs::UntrustedSetupFile(file->fd(), where, game);
  if (!refused.empty()) {
    refused = Shown(refused);
    return nullptr;
  }
  return file;
}

SetupValues ReadSetup(DosTextFile& file) {
  SetupValues setup;
  std::string piece;
  if (file.ReadPiece(piece, kLinePiece)) {
    setup.doorFilePath = UpToNul(piece);
    TrimLine(setup.doorFilePath);
  }
  int32_t* numbers[] = {&setup.nameLine, &setup.secondNameLine, &setup.ibmLine,  &setup.ansiLine,
                        &setup.pageLine, &setup.baudLine,       &setup.comLine,  &setup.timeLine};
  for (int32_t* number : numbers) {
    // A file that ends early leaves the rest at SetupValues's defaults.
    if (!file.ReadPiece(piece, kLinePiece)) break;
    *number = ParseNumber(piece, false);
  }
  return setup;
}

}  // namespace qn::kvdoor

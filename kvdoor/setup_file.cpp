#include "setup_file.h"

#include <sys/stat.h>

#include "door_values.h"
#include "dos_file.h"
#include "dosfs/dos_names.h"
#include "dosfs/links.h"
#include "messages.h"
#include "text_routines.h"

namespace qn::kvdoor {

std::unique_ptr<DosTextFile> OpenSetupFile(const std::string& name, const dosfs::GameDir& game, int& error,
                                           std::string& refused) {
  std::unique_ptr<DosTextFile> file = DosTextFile::Open(name, &error);
  if (!file) return nullptr;
  // The folder it is in, from the same name, must hold the very file opened.
  struct stat opened {};
  const auto found = dosfs::FindDosPath(name);
  const dosfs::Target target = found ? dosfs::Resolve(*found) : dosfs::Target{};
  if (::fstat(file->fd(), &opened) != 0 || !target.exists || target.st.st_dev != opened.st_dev ||
      target.st.st_ino != opened.st_ino) {
    refused = Shown(name) + " changed while it was opened";
    return nullptr;
  }
  refused = dosfs::UntrustedSetupFile(file->fd(), target, game);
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
    if (!file.ReadPiece(piece, kLinePiece)) break;
    *number = ParseNumber(piece, false);
  }
  return setup;
}

}  // namespace qn::kvdoor

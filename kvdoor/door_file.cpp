#include "door_file.h"

#include <cstdio>

#include "dosfs/dos_names.h"

namespace qn::kvdoor {
namespace {

// "%-8ld": signed, left-aligned in 8 columns, longer numbers written whole.
std::string Field(int32_t value, const char* comment) {
  char number[32];
  std::snprintf(number, sizeof number, "%-8ld", static_cast<long>(value));
  return std::string(number) + comment + "\r\n";
}

}  // namespace

std::string FormatDoorFile(const DoorValues& door) {
  int32_t comPort = door.baudRate == 0 ? 0 : door.comPort;
  return door.userName + "\r\n" + Field(door.ansi, "ANSI? 1=yes,0=no,-1=unknown") +
         Field(door.ibmCharacters, "IBM-Characters? 1=yes,0=no,-1=unknown") +
         Field(door.pageLength, "Page length, 0=unknown") + Field(door.baudRate, "Baud rate") +
         Field(comPort, "COM port, 0=local") + Field(door.minutesLeft, "Time left, in minutes, -1=unlimited");
}

int WriteDoorFile(const DoorValues& door, const std::string& directory) {
  // A door file already there in another letter case (doorfile.kv) is the
  // one the game reads: it is replaced under its own name.
  return RewriteWholeFile(dosfs::FindDosName(directory, kDoorFileName), FormatDoorFile(door));
}

}  // namespace qn::kvdoor

#include <string_view>

#include "bbs_records.h"
#include "dos_file.h"
#include "messages.h"
#include "text_routines.h"

namespace qn::kvdoor {
namespace {

constexpr std::size_t kSpeedOffset = 10;
constexpr std::size_t kSpeedWidth = 4;
constexpr std::size_t kNameOffset = 14;
constexpr std::size_t kNameWidth = 27;
constexpr std::size_t kGraphicsOffset = 57;

}  // namespace

void ReadPcboardRecord(const std::string& record, DoorValues& door) {
  // Four characters of speed: five-digit speeds lose their last digit, and
  // "Loca" (a local caller) reads as 0.
  int32_t baud = 0;
  for (std::size_t i = 0; i < kSpeedWidth; ++i) {
    unsigned char c = static_cast<unsigned char>(record[kSpeedOffset + i]);
    baud = baud * 10 + (IsDigit(c) ? c - '0' : 0);
  }
  door.baudRate = baud;
  door.ansi = record[kGraphicsOffset] == '1' ? 1 : 0;

  // The name is padded with spaces; it ends where a door file's text must end.
  std::string_view name = DoorText(std::string_view(record).substr(kNameOffset, kNameWidth));
  auto first = name.find_first_not_of(' ');
  name = first == std::string_view::npos ? std::string_view() : name.substr(first, name.find_last_not_of(' ') - first + 1);
  door.userName = std::string(name);
}

RunEnd ConvertPcboard(const std::string& path, const std::optional<std::string>& comArgument, DoorValues& door,
                      Messages& out) {
  if (!comArgument) {
    ComPortUsage(out, "PC-Board", "PCBOARD2");
    return 1;
  }
  int error = 0;
  auto record = ReadBinaryPrefix(path, kPcboardRecordSize, &error);
  if (!record) {
    out.Line("Error reading PCBoard.SYS.");
    out.Line(" Expecting " + std::to_string(kPcboardRecordSize) + " bytes!");
    const std::string what = "the PCBoard record " + Shown(path) + " (line 1 of " + kSetupFileName + ")";
    out.Reason(error != 0 ? "cannot read " + what + ": " + SystemError(error)
                          : what + " is shorter than " + std::to_string(kPcboardRecordSize) + " bytes");
    // Exit code 1: with 0 the BBS would start the game on the previous
    // caller's door file, which this run leaves in place.
    return 1;
  }
  ReadPcboardRecord(*record, door);
  door.comPort = ParseComArgument(*comArgument);
  return std::nullopt;
}

}  // namespace qn::kvdoor

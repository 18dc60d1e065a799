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

  // The name is padded with spaces; a NUL ends it like any C string. So do the bytes
  // that end a line or a DOS text file (CR, LF, Ctrl-Z), which no PCBoard name holds:
  // written into DOORFILE.KV they would split its first line or end the file there,
  // and the game would read every later value from the wrong line.
  std::string_view name = std::string_view(record).substr(kNameOffset, kNameWidth);
  name = name.substr(0, name.find_first_of(std::string_view("\0\r\n\x1A", 4)));
  auto first = name.find_first_not_of(' ');
  name = first == std::string_view::npos ? std::string_view() : name.substr(first, name.find_last_not_of(' ') - first + 1);
  door.userName = std::string(name);
}

RunEnd ConvertPcboard(const std::string& path, const std::optional<std::string>& comArgument, DoorValues& door,
                      Messages& out) {
  if (!comArgument) {
    out.Line("Format for using PC-Board KVDOOR:");
    out.Line("  KVDOOR PCBOARD2 " + std::string(kOpenQuote) + "comport" + std::string(kCloseQuote));
    out.Line("where comport is from 0 to 8.");
    return 1;
  }
  auto record = ReadBinaryPrefix(path, kPcboardRecordSize);
  if (!record) {
    out.Line("Error reading PCBoard.SYS.");
    out.Line(" Expecting " + std::to_string(kPcboardRecordSize) + " bytes!");
    // Exit code 1: with 0 the BBS would start the game on the previous
    // caller's door file, which this run leaves in place.
    return 1;
  }
  ReadPcboardRecord(*record, door);
  door.comPort = ParseComArgument(*comArgument);
  return std::nullopt;
}

}  // namespace qn::kvdoor

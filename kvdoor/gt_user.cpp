#include "bbs_records.h"
#include "dos_file.h"
#include "messages.h"
#include "text_routines.h"

namespace qn::kvdoor {
namespace {

constexpr std::size_t kNamesLimit = 254;  // first name, space and last name
constexpr std::size_t kWordLimit = 49;    // fields 4 and 5

void SkipBlanks(DosTextFile& file) {
  while (file.Peek() >= 0 && IsBlank(static_cast<unsigned char>(file.Peek()))) file.Get();
}

// An optional sign and at least one digit, consumed and thrown away. When
// there is no number nothing but the blanks before it is taken, so the next
// word read starts where the number should have been.
void SkipInteger(DosTextFile& file) {
  SkipBlanks(file);
  std::size_t sign = (file.Peek() == '+' || file.Peek() == '-') ? 1 : 0;
  int first = file.Peek(sign);
  if (first < 0 || !IsDigit(static_cast<unsigned char>(first))) return;
  if (sign) file.Get();
  while (file.Peek() >= 0 && IsDigit(static_cast<unsigned char>(file.Peek()))) file.Get();
}

// The next run of non-blank characters, or nothing at the end of the file. The
// whole word is taken from the file, so the fields after it stay in place, but only
// its first `keep` characters are kept: a word as long as the file must not need
// as much memory.
std::optional<std::string> ReadWord(DosTextFile& file, std::size_t keep) {
  SkipBlanks(file);
  std::string word;
  bool any = false;
  while (file.Peek() >= 0 && !IsBlank(static_cast<unsigned char>(file.Peek()))) {
    const char c = static_cast<char>(file.Get());
    if (word.size() < keep) word.push_back(c);
    any = true;
  }
  if (!any) return std::nullopt;
  return word;
}

}  // namespace

RunEnd ConvertGtUser(const std::string& path, const std::optional<std::string>& comArgument, DoorValues& door,
                     Messages& out) {
  if (!comArgument) {
    ComPortUsage(out, "GT", "GTUSER");
    return 1;
  }

  // Fields 1 to 5; without all of them there is nothing sound to write.
  std::optional<std::string> first, last, field4, connection;
  int error = 0;
  std::string why;
  if (auto file = DosTextFile::Open(path, &error)) {
    SkipInteger(*file);
    first = ReadWord(*file, kNamesLimit);
    last = ReadWord(*file, kNamesLimit);
    field4 = ReadWord(*file, kWordLimit);
    connection = ReadWord(*file, kWordLimit);
    if (file->failed()) {
      connection.reset();  // fields cut short by a failing read are no fields
      why = SystemError(file->readError());
    } else if (!connection) {
      why = "it ends before its fifth field";
    }
  } else {
    why = SystemError(error);
  }
  if (!connection) {
    out.Line("Error reading GT user file:  " + Shown(path));
    out.Reason("cannot read the GT user file " + Shown(path) + " (line 1 of " + std::string(kSetupFileName) + "): " + why);
    return 1;
  }

  std::string names = std::string(DoorText(*first)) + ' ' + std::string(DoorText(*last));
  door.userName = names.substr(0, kNamesLimit);
  door.comPort = ParseComArgument(*comArgument);
  std::string speed(UpToNul(*connection));
  // Only an upper-case L marks a local caller.
  if (!speed.empty() && speed[0] == 'L') door.comPort = 0;
  door.baudRate = LeadingDigits(speed);
  return std::nullopt;
}

}  // namespace qn::kvdoor

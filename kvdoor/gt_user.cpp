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

// The next run of non-blank characters, whole (so the fields after it stay in
// place), or nothing at the end of the file.
std::optional<std::string> ReadWord(DosTextFile& file) {
  SkipBlanks(file);
  std::string word;
  while (file.Peek() >= 0 && !IsBlank(static_cast<unsigned char>(file.Peek()))) word.push_back(static_cast<char>(file.Get()));
  if (word.empty()) return std::nullopt;
  return word;
}

std::string Cut(std::string_view text, std::size_t limit) { return std::string(UpToNul(text.substr(0, limit))); }

}  // namespace

RunEnd ConvertGtUser(const std::string& path, const std::optional<std::string>& comArgument, DoorValues& door,
                     Messages& out) {
  if (!comArgument) {
    out.Line("Format for using GT KVDOOR:");
    out.Line("  KVDOOR GTUSER " + std::string(kOpenQuote) + "comport" + std::string(kCloseQuote));
    out.Line("where comport is from 0 to 8.");
    return 1;
  }

  // Fields 1 to 5; without all of them there is nothing sound to write.
  std::optional<std::string> first, last, field4, connection;
  if (auto file = DosTextFile::Open(path)) {
    SkipInteger(*file);
    first = ReadWord(*file);
    last = ReadWord(*file);
    field4 = ReadWord(*file);
    connection = ReadWord(*file);
    if (file->failed()) connection.reset();  // fields cut short by a failing read are no fields
  }
  if (!connection) {
    out.Line("Error reading GT user file:  " + path);
    return 1;
  }

  std::string names = std::string(UpToNul(*first)) + ' ' + std::string(UpToNul(*last));
  door.userName = Cut(names, kNamesLimit);
  door.comPort = ParseComArgument(*comArgument);
  std::string speed = Cut(*connection, kWordLimit);
  // Only an upper-case L marks a local caller.
  if (!speed.empty() && speed[0] == 'L') door.comPort = 0;
  door.baudRate = LeadingDigits(speed);
  return std::nullopt;
}

}  // namespace qn::kvdoor

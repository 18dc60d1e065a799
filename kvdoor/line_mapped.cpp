#include "line_mapped.h"

#include <algorithm>

#include "dos_file.h"
#include "messages.h"
#include "setup_file.h"
#include "text_routines.h"

namespace qn::kvdoor {

std::vector<std::string> FetchLines(DosTextFile& file, const std::vector<int32_t>& numbers) {
  std::vector<std::string> texts(numbers.size());
  std::vector<bool> found(numbers.size(), false);
  int32_t highest = numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end());

  std::string piece;
  std::string last;  // what fgets would leave in its buffer at the end of the file
  for (int32_t count = 1; count <= highest; ++count) {
    if (!file.ReadPiece(piece, kLinePiece)) break;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (numbers[i] == count) {
        texts[i] = piece;
        found[i] = true;
      }
    }
    last.swap(piece);
    if (count == highest) break;  // keeps count from passing INT32_MAX
  }
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (!found[i]) texts[i] = last;
    texts[i] = std::string(UpToNul(texts[i]));
    TrimLine(texts[i]);
  }
  return texts;
}

RunEnd ConvertLineMapped(const std::string& setupName, const SetupValues& setup, DoorValues& door, Messages& out) {
  // The reasons name the setup file that was read, since the messages on standard
  // output name SETUP.KV even when another setup file was given.
  const std::string fromSetup = " (line 1 of " + Shown(setupName) + ")";
  int error = 0;
  auto file = DosTextFile::Open(setup.doorFilePath, &error);
  if (!file) {
    out.Line("File not found:  " + Shown(setup.doorFilePath));
    out.Line(std::string(kSetupFileName) + " claims that it is your door file.");
    out.Line("Have you run the game's setup program?");
    out.Reason("cannot open the drop file " + Shown(setup.doorFilePath) + fromSetup + ": " + SystemError(error));
    return 1;
  }
  if (setup.nameLine == 0 || setup.baudLine == 0 || setup.comLine == 0) {
    out.Line(std::string(kSetupFileName) + " is missing vital information:");
    out.Line(" The minimum is line 2 [name], 7 [baud], and 8 [comport].");
    out.Reason("the setup file " + Shown(setupName) +
               " must give the drop file's lines of the name, baud rate and COM port on its lines 2, 7 and 8");
    return 1;
  }

  // Every line the conversion needs, gathered so the file is read only once.
  enum Slot { kName, kSecond, kBaud, kCom, kIbm, kAnsi, kPage, kTime, kBeforeCom, kSlots };
  std::vector<int32_t> numbers(kSlots, 0);
  numbers[kName] = setup.nameLine;
  numbers[kSecond] = setup.secondNameLine;
  numbers[kBaud] = setup.baudLine;
  numbers[kCom] = setup.comLine;
  numbers[kIbm] = setup.ibmLine;
  numbers[kAnsi] = setup.ansiLine;
  numbers[kPage] = setup.pageLine;
  numbers[kTime] = setup.timeLine;
  numbers[kBeforeCom] = setup.comLine >= 2 ? setup.comLine - 1 : 0;
  // Slot 0 is never a line: FetchLines finds no match and hands back the last
  // piece, which the steps below then do not use.
  std::vector<std::string> lines = FetchLines(*file, numbers);
  if (file->failed()) {
    // The lines that could not be read would give the game a wrong caller.
    out.Line("Error reading BBS door file:  " + Shown(setup.doorFilePath));
    out.Reason("cannot read the drop file " + Shown(setup.doorFilePath) + fromSetup + ": " +
               SystemError(file->readError()));
    return 1;
  }

  // Each part ends where a door file's text must: a lone CR stays in a line read
  // as DOS text, and would split the door file's first line.
  door.userName = DoorText(lines[kName]);
  if (setup.secondNameLine != 0) door.userName += ' ' + std::string(DoorText(lines[kSecond]));
  // The name lived in a 256-byte buffer: a longer join keeps its first 255 bytes.
  if (door.userName.size() > kMaxUserName) door.userName.resize(kMaxUserName);

  door.baudRate = ParseNumber(lines[kBaud], false);
  door.comPort = ParseNumber(lines[kCom], false);
  if (setup.ibmLine != 0) door.ibmCharacters = ParseNumber(lines[kIbm], true);
  if (setup.ansiLine != 0) door.ansi = ParseNumber(lines[kAnsi], true);
  if (setup.pageLine != 0) door.pageLength = ParseNumber(lines[kPage], false);
  if (setup.timeLine != 0) door.minutesLeft = ParseNumber(lines[kTime], false);

  // Some BBSes name the configured port even for a local caller and say
  // LOCAL on the line before it.
  if (setup.comLine >= 2 && EqualsIgnoringCase(std::string_view(lines[kBeforeCom]).substr(0, 5), "LOCAL")) {
    door.comPort = 0;
  }
  return std::nullopt;
}

}  // namespace qn::kvdoor

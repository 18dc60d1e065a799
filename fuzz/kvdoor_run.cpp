// KVDOOR's whole run, in this process, on files and arguments the input makes up.
//
// An input is parts between lines "%%": the first holds the arguments, one a line; each
// further part is a file, its first line the name (a name ending in "/" makes a folder;
// "/" also leads into folders), the rest its bytes. The run must end with exit code 0 or
// 1, with a reason on standard error exactly when it is 1, and nothing printed holds a
// control byte but the line end; with "Done!" exactly DOORFILE.KV (in whatever case it
// had) is new, and holds the seven lines the game reads, the name without a CR, numbers as
// "%-8ld"; without it nothing in the folder changes.
//
// KVDOOR works in the current directory, so the process moves into a scratch folder of
// its own once: libFuzzer must be given absolute paths (scripts/fuzz.sh does). Inputs
// that would lead the run out of that folder (an absolute path or ".." in a file or an
// argument: /dev/zero never ends) are skipped, so nothing outside it is read or written.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "messages.h"
#include "run.h"

namespace fs = std::filesystem;
using qn::fuzz::Fail;
using qn::fuzz::Scratch;

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// A text that could name a path outside the folder, wherever KVDOOR takes a path from it.
bool LeadsOutside(std::string_view text) {
  if (text.find("..") != std::string_view::npos) return true;
  const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
  return first != text.end() && (*first == '/' || *first == '\\');
}

// Letters, digits, '.', '_' and '-', parts joined by single '/'.
bool IsSafeName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '/' || name.find("..") != std::string_view::npos ||
      name.find("//") != std::string_view::npos)
    return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-' || c == '/';
    if (!ok) return false;
  }
  return true;
}

// Every entry below the folder: files with their bytes, folders as "/".
std::map<std::string, std::string> Snapshot() {
  std::map<std::string, std::string> all;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    const std::string name = entry.path().lexically_relative(".").string();
    // The game lock's folder stays from the first run that wrote; what is in it still counts.
    if (name == "KVDOOR.LCK" && entry.is_directory() && !entry.is_symlink()) continue;
    if (entry.is_directory()) {
      all[name] = "/";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      all[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return all;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The door file as the game reads it: seven CR LF lines, no Ctrl-Z (the end of a DOS text
// file), each number line "%-8ld" and its text, and COM port 0 where the baud rate is 0.
void CheckDoorFile(const std::string& bytes) {
  static const char* const kTexts[] = {"ANSI? 1=yes,0=no,-1=unknown", "IBM-Characters? 1=yes,0=no,-1=unknown",
                                       "Page length, 0=unknown",      "Baud rate",
                                       "COM port, 0=local",           "Time left, in minutes, -1=unlimited"};
  if (bytes.find('\x1A') != std::string::npos) Fail("Ctrl-Z in the door file", bytes);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t lf; (lf = bytes.find('\n', start)) != std::string::npos; start = lf + 1) {
    if (lf == start || bytes[lf - 1] != '\r') Fail("a door file line without CR LF", bytes);
    lines.push_back(bytes.substr(start, lf - 1 - start));
  }
  if (lines.size() != 7 || start != bytes.size()) Fail("the door file is not seven lines", bytes);
  // A lone CR would end the name's line early for a reader that ends lines at CR.
  if (lines[0].find('\r') != std::string::npos) Fail("a CR in the door file's name", bytes);
  long values[6];
  for (int i = 0; i < 6; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i) + 1];
    const std::string text = kTexts[i];
    if (line.size() < text.size() || line.compare(line.size() - text.size(), text.size(), text) != 0)
      Fail("a door file line without its text", line);
    const std::string number = line.substr(0, line.size() - text.size());
    char* end = nullptr;
    values[i] = std::strtol(number.c_str(), &end, 10);
    char formatted[32];
    std::snprintf(formatted, sizeof formatted, "%-8ld", values[i]);
    if (number != formatted || values[i] < INT32_MIN || values[i] > INT32_MAX) Fail("a number not as %-8ld", line);
  }
  if (values[3] == 0 && values[4] != 0) Fail("baud rate 0 with a COM port", bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (::chdir(Scratch().path().c_str()) != 0) Fail("cannot enter the scratch folder");
  // Files made as a BBS makes them: KVDOOR refuses a setup file others may write.
  ::umask(022);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto parts = qn::fuzz::SplitParts(qn::fuzz::AsText(data, size), "\n%%\n");
  std::vector<std::string> args;
  if (!parts[0].empty()) {
    for (std::string_view arg : qn::fuzz::SplitParts(parts[0], "\n")) {
      arg = arg.substr(0, arg.find('\0'));  // a command line holds C strings
      if (LeadsOutside(arg)) return 0;
      args.emplace_back(arg);
    }
  }
  Scratch().Empty();
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    const std::size_t lf = std::min(part.find('\n'), part.size());
    const std::string_view name = part.substr(0, lf);
    const std::string_view bytes = part.substr(std::min(lf + 1, part.size()));
    if (!IsSafeName(name) || LeadsOutside(bytes)) return 0;
    std::error_code ec;
    if (name.back() == '/') {
      fs::create_directories(fs::path(name), ec);
      continue;
    }
    if (fs::path(name).has_parent_path()) fs::create_directories(fs::path(name).parent_path(), ec);
    std::ofstream out{std::string(name), std::ios::binary | std::ios::trunc};
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  const auto before = Snapshot();
  qn::kvdoor::Messages out;
  const int code = qn::kvdoor::Run(args, out);
  const auto after = Snapshot();

  if (code != 0 && code != 1) Fail("exit code", std::to_string(code));
  if (out.text.empty() || out.text.back() != '\n') Fail("output not in whole lines", out.text);
  // Every failure says why on standard error, and a success says nothing there.
  if ((code != 0) == out.reasons.empty()) Fail("a reason without a failure, or a failure without one", out.reasons);
  // Nothing printed may steer the terminal that shows it: no control byte but the line end.
  for (const std::string* said : {&out.text, &out.reasons}) {
    for (const char c : *said) {
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) Fail("a control byte printed", *said);
    }
  }
  const std::string_view last = "\nDone!\n";  // the whole last line
  const bool done = out.text.size() >= last.size() && out.text.compare(out.text.size() - last.size(), last.size(), last) == 0;
  if (done != (code == 0 && out.text.find("KVDOOR 3.1\n") != std::string::npos)) Fail("Done! and the exit code disagree", out.text);

  // What changed: with "Done!" the door file alone, otherwise nothing.
  std::vector<std::string> changed;
  for (const auto& [name, bytes] : after) {
    const auto old = before.find(name);
    if (old == before.end() || old->second != bytes) changed.push_back(name);
  }
  for (const auto& [name, bytes] : before)
    if (!after.count(name)) changed.push_back(name + " (gone)");
  if (!done) {
    if (!changed.empty()) Fail("a run without Done! changed a file", changed[0]);
    return 0;
  }
  if (changed.size() != 1 || Upper(changed[0]) != "DOORFILE.KV") Fail("Done! but not the door file alone changed", changed.empty() ? "nothing" : changed[0]);
  CheckDoorFile(after.at(changed[0]));
  return 0;
}

// qnutils bulletin [--ansi | --html] [-o FILE]: the score bulletin a BBS shows its callers,
// in the BBS's own character set, CP437 with CR LF line ends (on the sysop's terminal in
// the terminal's character set); or the same standings as a page for the BBS's web site.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "cli/commands.h"
#include "cli/game_hold.h"
#include "cli/game_files.h"
#include "cli/score_page.h"
#include "cli/standings.h"
#include "dosfs/temporary.h"
#include "platform/cp437.h"
#include "terminal/charset.h"

namespace qn {

namespace {

constexpr std::size_t kWidth = 75;  // rank 4, name 30, score, population, territories 11 each, gaps 2
constexpr char kDoubleLine = '\xCD', kSingleLine = '\xC4';

std::string Left(const std::string& text, std::size_t width) {
  return text + std::string(width - std::min(width, text.size()), ' ');
}
std::string Right(const std::string& text, std::size_t width) {
  return std::string(width - std::min(width, text.size()), ' ') + text;
}

// The bulletin's lines. With colours, each piece of a line gets its own, always on black
// as on a BBS's screens: the caller's terminal may have a light background, where the
// white and yellow would vanish.
class Bulletin {
 public:
  explicit Bulletin(bool ansi) : ansi_(ansi) {}

  // A piece of text in an ANSI colour (SGR parameters) on black, or plain.
  std::string Paint(const std::string& sgr, const std::string& text) const {
    return ansi_ ? "\x1b[" + sgr + ";40m" + text : text;
  }
  // A line; plain spaces at its start are on black as well.
  void Line(const std::string& text) {
    if (!ansi_) {
      text_ += text + "\r\n";
      return;
    }
    text_ += (text.starts_with('\x1b') ? "" : "\x1b[40m") + text + "\x1b[0m\r\n";
  }
  const std::string& text() const { return text_; }

 private:
  bool ansi_;
  std::string text_;
};

std::string Render(const std::vector<Standing>& standings, bool ansi) {
  Bulletin b(ansi);
  const std::string title = "Quenlor 6 Empire Standings";
  b.Line(b.Paint("1;33", std::string((kWidth - title.size()) / 2, ' ') + title));
  b.Line(b.Paint("34", std::string(kWidth, kDoubleLine)));
  b.Line(b.Paint("1;37", "Rank  " + Left("Empire", 30) + "  " + Right("Score", 11) + "  " + Right("Population", 11) +
                             "  " + Right("Territories", 11)));
  b.Line(b.Paint("37", "      Ruler"));
  b.Line(b.Paint("36", std::string(kWidth, kSingleLine)));
  if (standings.empty()) b.Line(b.Paint("37", "No player is in the game yet."));
  for (const Standing& s : standings) {
    const EmpireRecord& e = *s.empire;
    b.Line(b.Paint("1;36", Right(std::to_string(s.rank), 4)) + "  " +
           b.Paint("1;32", Left(PrintableName(e.Get(EmpireRecord::kEmpireName)), 30)) + "  " +
           b.Paint("1;37", Right(std::to_string(e.Get(EmpireRecord::kScore)), 11) + "  " +
                               Right(std::to_string(e.Get(EmpireRecord::kPopulation)), 11) + "  " +
                               Right(std::to_string(s.territories), 11)));
    b.Line("      " + b.Paint("32", PrintableName(e.Get(EmpireRecord::kUserName))));
  }
  return b.text();
}

// The bulletin as a terminal of that character set shows it: the line ends and escape
// sequences stay as they are, the characters (CP437) become the terminal's.
std::string ForTerminal(std::string_view cp437, Charset charset) {
  if (charset == Charset::Cp437) return std::string(cp437);
  std::string shown;
  shown.reserve(cp437.size());
  for (const char ch : cp437) {
    const auto byte = static_cast<uint8_t>(ch);
    if (byte < 0x20) {
      shown += ch;
    } else if (charset == Charset::Utf8) {
      shown += Cp437ToUtf8(byte);
    } else {
      shown += Cp437AsciiForm(byte);
    }
  }
  return shown;
}

// Replaces the file whole: written beside it under a name nobody can guess or plant,
// synced, renamed over it. False and errno when it could not be.
bool WriteAtomically(const std::filesystem::path& file, const std::string& text) {
  std::string temp;
  const int fd = dosfs::CreateTemporary(file.string(), temp, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool ok = done == text.size() && ::fsync(fd) == 0;
  const int saved = errno;
  if (::close(fd) != 0 || !ok || ::rename(temp.c_str(), file.string().c_str()) != 0) {
    const int err = ok ? errno : (saved != 0 ? saved : ENOSPC);
    ::unlink(temp.c_str());
    errno = err;
    return false;
  }
  return true;
}

}  // namespace

int BulletinCommand(Command& c) {
  bool ansi = false, html = false;
  std::string outFile;
  for (std::size_t i = 0; i < c.args.size(); ++i) {
    if (c.args[i] == "--ansi") {
      ansi = true;
    } else if (c.args[i] == "--html") {
      html = true;
    } else if (c.args[i] == "-o" && i + 1 < c.args.size()) {
      outFile = c.args[++i];
    } else {
      return c.Usage("unexpected \"" + c.args[i] + "\"");
    }
  }
  if (ansi && html) return c.Usage("--ansi and --html do not go together");
  if (const int code = RefuseUnfinishedChange(c); code != kCommandOk) return code;
  // A person reads a bulletin on a terminal; a file, a pipe or a web server gets its bytes.
  std::optional<Charset> terminal;
  std::string error;
  if (outFile.empty() && c.outIsTerminal && !html) {
    const char* term = std::getenv("TERM");
    terminal = ChooseCharset(std::getenv(kCharsetVariable), term != nullptr ? term : "", LocaleCodeset(), error);
    if (!terminal) return c.Fail(error);
  }
  const auto table = ReadEmpires(c.GameFiles(), error);
  if (!table) return c.Fail(error);
  const std::vector<Standing> standings = Standings(*table);
  const std::string text = html ? ScorePage(standings, c.clock()) : Render(standings, ansi);
  if (outFile.empty()) {
    c.out << (terminal ? ForTerminal(text, *terminal) : text);
  } else if (!WriteAtomically(outFile, text)) {
    return c.Fail(outFile + ": cannot be written (" + std::strerror(errno) + ")");
  }
  return kCommandOk;
}

}  // namespace qn

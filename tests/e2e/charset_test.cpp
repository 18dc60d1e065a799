// QNUTILS on terminals of each character set: the real program in a pseudo-terminal, its
// output read back through each set's own table into an 80x25 screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

#include "game_files.h"
#include "platform/cp437.h"
#include "pty_program.h"
#include "screen_decoder.h"
#include "shell/main_menu.h"
#include "utf8.h"

namespace qn::e2e {
namespace {

// Every run starts from the same environment, whatever the tests' own is.
const std::vector<std::string> kCleanEnv = {"LC_ALL", "LC_CTYPE", "LANG", "QNUTILS_CHARSET", "ESCDELAY=10",
                                            "TMUX", "STY", "XTERM_VERSION", "VTE_VERSION", "KONSOLE_VERSION",
                                            "KITTY_WINDOW_ID", "MLTERM"};

std::vector<std::string> Env(const std::vector<std::string>& more) {
  std::vector<std::string> env = kCleanEnv;
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

// A row as UTF-8, for exact comparison and readable failures.
std::string Show(const std::u32string& text) {
  std::string s;
  for (char32_t c : text) s += Utf8Of(c);
  return s;
}

// The main menu is up: its bar on the first item, the status line drawn.
bool MainMenuShown(const DecodedScreen& s) {
  return s.At(kMainMenu.left, kMainMenu.top).attr == 0x70 &&
         s.RowText(kMainMenu.top + 3, kMainMenu.left, kMainMenu.left + 3) == U"Quit" &&
         (s.At(1, 25).attr & 0xF0) == 0x70;
}

// Runs QNUTILS until the main menu shows and nothing more arrives; its screen then.
DecodedScreen MainMenu(PtyProgram& p, Charset charset) {
  EXPECT_TRUE(p.ReadUntil([&](const std::string& out) { return MainMenuShown(DecodeScreen(out, charset)); }))
      << testing::PrintToString(p.output());
  p.ReadUntilQuiet();
  return DecodeScreen(p.output(), charset);
}

// Chooses "Quit" with End and Enter; the program must end with exit code 0.
void Quit(PtyProgram& p, Charset charset, std::string_view endKey) {
  p.Send(endKey);
  ASSERT_TRUE(p.ReadUntil([&](const std::string& out) { return DecodeScreen(out, charset).At(51, 6).attr == 0x70; }));
  p.Send("\r");
  const int status = p.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The cell the ASCII character set shows for a glyph of the UTF-8 screen.
char32_t AsciiCell(char32_t glyph, LineDrawing lines) {
  if (glyph < 0x80) return glyph;
  const auto byte = UnicodeToCp437(glyph);
  if (!byte) return U'\uFFFD';
  const char line = Cp437LineDrawingForm(*byte);
  if (line != 0 && lines == LineDrawing::Vt100) return Vt100LineGlyph(line);
  return static_cast<char32_t>(Cp437AsciiForm(*byte));
}

// Characters and colours of every cell (of a blank its background, all it shows); the
// first row that differs is reported.
void ExpectSameScreen(const DecodedScreen& got, const DecodedScreen& want, const std::string& how) {
  const auto shown = [](const DecodedCell& c) { return std::to_string(c.glyph == U' ' ? c.attr & 0xF0 : c.attr) + " "; };
  for (int row = 1; row <= DecodedScreen::kRows; ++row) {
    const std::string gotText = Show(got.RowText(row, 1, 80)), wantText = Show(want.RowText(row, 1, 80));
    std::string gotAttrs, wantAttrs;
    for (int col = 1; col <= DecodedScreen::kCols; ++col) {
      gotAttrs += shown(got.At(col, row));
      wantAttrs += shown(want.At(col, row));
    }
    if (gotText == wantText && gotAttrs == wantAttrs) continue;
    EXPECT_EQ(gotText, wantText) << how << ", row " << row;
    EXPECT_EQ(gotAttrs, wantAttrs) << how << ", colours of row " << row;
    return;
  }
}

struct Way {
  const char* how;
  std::vector<std::string> env;
  Charset charset;   // the set the program must choose
  LineDrawing lines;  // for the ASCII set
};

TEST(QnutilsCharsets, EveryWayOfChoosingShowsTheMainMenuOfTheUtf8Terminal) {
  PtyProgram utf8(QNUTILS_BIN, Env({"TERM=xterm", "XTERM_VERSION=XTerm(390)", "LANG=C.UTF-8"}));
  const DecodedScreen want = MainMenu(utf8, Charset::Utf8);
  // The reference itself: the main window's double frame in its colours, the menu's title.
  const int left = kMainWindow.left - 1, top = kMainWindow.top - 1, right = kMainWindow.right + 1;
  ASSERT_EQ(want.At(left, top), (DecodedCell{U'╔', 0x4C}));
  ASSERT_EQ(want.At(right, top).glyph, U'╗');
  ASSERT_EQ(want.At(left, top + 1).glyph, U'║');
  ASSERT_NE(want.RowText(kMainMenu.top - 1, kMainMenu.left, kMainMenu.right).find(U"Main Menu"), std::u32string::npos);
  EXPECT_TRUE(HasUtf8Glyph(utf8.output()));
  // The window title names the game directory while QNUTILS runs, and is given back.
  EXPECT_EQ(want.title, std::filesystem::canonical(utf8.dir()).string());
  Quit(utf8, Charset::Utf8, "\x1b[F");
  const DecodedScreen after = DecodeScreen(utf8.output(), Charset::Utf8);
  EXPECT_EQ(after.title, "");
  EXPECT_TRUE(after.titles.empty());

  const Way ways[] = {
      {"TERM=syncterm", {"TERM=syncterm", "LANG=C.UTF-8"}, Charset::Cp437, LineDrawing::Plain},
      {"QNUTILS_CHARSET=cp437", {"QNUTILS_CHARSET=cp437", "TERM=xterm", "LANG=C.UTF-8"}, Charset::Cp437,
       LineDrawing::Plain},
      {"LC_ALL=C over LANG=C.UTF-8", {"TERM=xterm", "LC_ALL=C", "LANG=C.UTF-8"}, Charset::Ascii, LineDrawing::Vt100},
      {"QNUTILS_CHARSET=ascii, TERM=dumb", {"QNUTILS_CHARSET=ascii", "TERM=dumb", "LANG=C.UTF-8"}, Charset::Ascii,
       LineDrawing::Plain},
      {"QNUTILS_CHARSET=utf8 over TERM=syncterm and LANG=C", {"QNUTILS_CHARSET=utf8", "TERM=syncterm", "LANG=C"},
       Charset::Utf8, LineDrawing::Vt100},
      {"a UTF-8 locale not installed here", {"TERM=xterm", "LANG=en_ZZ.UTF-8"}, Charset::Utf8, LineDrawing::Vt100},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.how);
    PtyProgram p(QNUTILS_BIN, Env(way.env));
    const DecodedScreen got = MainMenu(p, way.charset);
    const std::string& out = p.output();
    EXPECT_EQ(got.scrolls, 0);
    EXPECT_TRUE(got.unknown.empty()) << testing::PrintToString(got.unknown);
    switch (way.charset) {
      case Charset::Utf8:
        ExpectSameScreen(got, want, way.how);
        break;
      case Charset::Cp437: {
        // SyncTERM and ANSI.SYS wrap as soon as the last column is written, VT terminals
        // with a CP437 font only at the next character: the screen is the same on both.
        ExpectSameScreen(got, want, way.how);
        const DecodedScreen immediate = DecodeScreen(out, Charset::Cp437, Wrap::Immediate);
        EXPECT_EQ(immediate.scrolls, 0);
        ExpectSameScreen(immediate, want, std::string(way.how) + ", immediate wrap");
        EXPECT_FALSE(HasUtf8Glyph(out));
        // No private modes but SyncTERM's own, saved first and set, and no title.
        const bool syncterm = std::find(way.env.begin(), way.env.end(), "TERM=syncterm") != way.env.end();
        EXPECT_EQ(out.find("\x1b[?"), syncterm ? 0 : std::string::npos);
        if (syncterm) {
          EXPECT_EQ(out.find("\x1b[?33;35;67s\x1b[?33;35;67h"), 0u);
        }
        EXPECT_EQ(got.brightBackgrounds, syncterm);
        EXPECT_EQ(got.steadyBlink, syncterm);
        EXPECT_TRUE(got.backspaceSendsBs);
        EXPECT_EQ(out.find("\x1b]"), std::string::npos);
        EXPECT_NE(out.find('\xC9'), std::string::npos);    // ╔ as its CP437 byte
        break;
      }
      case Charset::Ascii: {
        DecodedScreen folded = want;
        for (auto& cell : folded.cells) cell.glyph = AsciiCell(cell.glyph, way.lines);
        ExpectSameScreen(got, folded, way.how);
        const bool vt100 = way.lines == LineDrawing::Vt100;
        EXPECT_EQ(got.At(1, 1).glyph, vt100 ? U'┌' : U'+');
        EXPECT_EQ(got.At(2, 1).glyph, vt100 ? U'─' : U'-');
        EXPECT_EQ(got.At(1, 2).glyph, vt100 ? U'│' : U'|');
        EXPECT_EQ(out.find("\x1b(0") != std::string::npos, vt100);
        EXPECT_TRUE(std::none_of(out.begin(), out.end(), [](char c) { return static_cast<uint8_t>(c) > 0x7F; }));
        break;
      }
    }

    // SyncTERM's own End key on the BBS terminal, xterm's elsewhere.
    Quit(p, way.charset, way.charset == Charset::Cp437 ? "\x1b[K" : "\x1b[F");
    for (Wrap wrap : {Wrap::Deferred, Wrap::Immediate}) {
      // A BBS that had bright backgrounds on and Backspace sending DEL gets them back so.
      DecodedScreen bbs;
      bbs.brightBackgrounds = true;
      bbs.backspaceSendsBs = false;
      const DecodedScreen givenBack = DecodeScreen(p.output(), way.charset, wrap, bbs);
      EXPECT_TRUE(givenBack.brightBackgrounds);
      EXPECT_FALSE(givenBack.steadyBlink);
      EXPECT_FALSE(givenBack.backspaceSendsBs);
      const DecodedScreen end = DecodeScreen(p.output(), way.charset, wrap);
      EXPECT_EQ(end.scrolls, 0);
      EXPECT_TRUE(end.unknown.empty()) << testing::PrintToString(end.unknown);
      EXPECT_FALSE(end.alternate);
      EXPECT_TRUE(end.autowrap);
      EXPECT_TRUE(end.cursorShown);
      EXPECT_FALSE(end.lineDrawing);
      EXPECT_FALSE(end.brightBackgrounds);
      EXPECT_FALSE(end.steadyBlink);
      EXPECT_TRUE(end.backspaceSendsBs);
      EXPECT_TRUE(end.titles.empty());
      // Cleared on the way out, for terminals without an alternate screen above all.
      for (int row = 1; row <= DecodedScreen::kRows; ++row) EXPECT_EQ(Show(end.RowText(row, 1, 80)), std::string(80, ' '));
    }
  }
}

TEST(QnutilsCharsets, UnknownSettingEndsWithOneLineAndExitCodeOne) {
  PtyProgram p(QNUTILS_BIN, Env({"QNUTILS_CHARSET=klingon", "TERM=xterm", "LANG=C.UTF-8"}));
  const int status = p.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The terminal is left alone: only the message, as the cooked terminal shows it.
  EXPECT_EQ(p.output(), "qnutils: QNUTILS_CHARSET is \"klingon\"; it must be utf8, cp437 or ascii.\r\n");
  EXPECT_FALSE(std::filesystem::exists(p.dir() + "/QN6REG.DAT"));
}

// On a CP437 terminal a typed byte is the CP437 character it is: in a name prompt it
// reaches the names record, and QN6REG.DAT, as that byte.
TEST(QnutilsCharsets, ACp437ByteTypedIntoANamePromptReachesTheNamesRecord) {
  PtyProgram p(QNUTILS_BIN, Env({"TERM=syncterm", "LANG=C.UTF-8"}));
  MainMenu(p, Charset::Cp437);
  const std::string down = "\x1b[B", up = "\x1b[A", end = "\x1b[K";  // SyncTERM's keys
  p.Send(down + "\r");                // Edit QN6 Parameters
  p.Send(down + "\r");                // Bank Name
  p.Send("\x82\x8E\x9B\r");           // é Ä ¢
  p.Send(end + up + "\r");            // Quit & Save
  Quit(p, Charset::Cp437, end);
  expected::Bytes names = expected::DefaultNamesFile();
  expected::PutCounted(names, expected::names::kBank, "\x82\x8E\x9B");
  std::ifstream in(p.dir() + "/QN6REG.DAT", std::ios::binary);
  EXPECT_EQ(expected::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), names);
}

// The bulletin is for a BBS and its callers, in CP437; the sysop who looks at it on a
// terminal sees it in the terminal's character set, its escape sequences and lines as they
// are. A file or a pipe gets CP437 whatever the terminal (the subcommands' own tests).
TEST(QnutilsCharsets, ABulletinOnATerminalIsShownInItsCharacterSet) {
  const testing_support::TempDir made("qn-bulletin", "/tmp");
  const std::string game = made.path().string();
  ASSERT_EQ(std::system((QNUTILS_DEMO_GAME_BIN " '" + game + "' >/dev/null").c_str()), 0);
  // What the terminal shows; its own CR before every LF taken out again.
  const auto bulletin = [&](const std::vector<std::string>& env, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"-C", game, "bulletin"};
    args.insert(args.end(), options.begin(), options.end());
    PtyProgram p(QNUTILS_BIN, Env(env), args);
    const int status = p.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << p.output();
    std::string shown = p.output();
    for (std::size_t at = shown.find("\r\r\n"); at != std::string::npos; at = shown.find("\r\r\n", at))
      shown.erase(at, 1);
    return shown;
  };
  const auto repeated = [](std::string_view glyph) {
    std::string line;
    for (int i = 0; i < 75; ++i) line += glyph;
    return line;
  };
  const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };

  const std::string cp437 = bulletin({"TERM=syncterm", "LANG=C.UTF-8"}, {});
  EXPECT_NE(cp437.find(repeated("\xCD") + "\r\n"), std::string::npos) << cp437;
  EXPECT_NE(cp437.find("Ch\x83teau \x90lan"), std::string::npos) << cp437;
  EXPECT_FALSE(HasUtf8Glyph(cp437));

  const std::string utf8 = bulletin({"TERM=xterm", "LANG=C.UTF-8"}, {});
  EXPECT_NE(utf8.find(repeated("═") + "\r\n"), std::string::npos) << utf8;
  EXPECT_NE(utf8.find("Château Élan"), std::string::npos) << utf8;
  EXPECT_NE(utf8.find("Jürgen Groß"), std::string::npos) << utf8;
  EXPECT_EQ(lines(utf8), lines(cp437));

  const std::string ascii = bulletin({"TERM=xterm", "LC_ALL=C"}, {});
  EXPECT_NE(ascii.find(repeated("-") + "\r\n"), std::string::npos) << ascii;
  EXPECT_NE(ascii.find("Chateau Elan"), std::string::npos) << ascii;
  EXPECT_TRUE(std::none_of(ascii.begin(), ascii.end(), [](char c) { return static_cast<uint8_t>(c) > 0x7F; }));
  EXPECT_EQ(lines(ascii), lines(cp437));

  const std::string ansi = bulletin({"TERM=xterm", "LANG=C.UTF-8"}, {"--ansi"});
  EXPECT_NE(ansi.find("\x1b[34;40m" + repeated("═") + "\x1b[0m\r\n"), std::string::npos) << ansi;
  EXPECT_NE(ansi.find("\x1b[1;32;40mChâteau Élan"), std::string::npos) << ansi;
}

}  // namespace
}  // namespace qn::e2e

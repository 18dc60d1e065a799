#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "terminal/charset.h"
#include "platform/cp437.h"

namespace qn {
namespace {

TEST(CharsetTest, ChosenBySettingThenTermThenLocale) {
  struct Case {
    const char* setting;  // QNUTILS_CHARSET, nullptr when unset
    const char* term;
    const char* codeset;
    Charset want;
  };
  const Case cases[] = {
      // The setting wins over everything, in any case of letters.
      {"utf8", "syncterm", "ANSI_X3.4-1968", Charset::Utf8},
      {"cp437", "xterm-256color", "UTF-8", Charset::Cp437},
      {"ascii", "xterm", "UTF-8", Charset::Ascii},
      {"CP437", "xterm", "UTF-8", Charset::Cp437},
      // Set but empty counts as unset.
      {"", "xterm", "UTF-8", Charset::Utf8},
      // A BBS terminal's TERM gives CP437 whatever the locale says.
      {nullptr, "syncterm", "UTF-8", Charset::Cp437},
      {nullptr, "ansi-bbs", "ANSI_X3.4-1968", Charset::Cp437},
      {nullptr, "ansi", "UTF-8", Charset::Cp437},
      {nullptr, "pcansi-25", "UTF-8", Charset::Cp437},
      {nullptr, "ansi.sysk", "UTF-8", Charset::Cp437},
      {nullptr, "SyncTERM", "UTF-8", Charset::Cp437},
      // Names that only look alike are not BBS terminals.
      {nullptr, "ansi-generic", "UTF-8", Charset::Utf8},
      {nullptr, "xterm-ansi", "UTF-8", Charset::Utf8},
      // Otherwise the locale's character set.
      {nullptr, "xterm", "UTF-8", Charset::Utf8},
      {nullptr, "linux", "utf8", Charset::Utf8},
      {nullptr, "xterm", "ANSI_X3.4-1968", Charset::Ascii},
      {nullptr, "xterm", "ISO-8859-1", Charset::Ascii},
      {nullptr, "", "", Charset::Ascii},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto got = ChooseCharset(c.setting, c.term, c.codeset, error);
    ASSERT_TRUE(got.has_value()) << c.term << " " << error;
    EXPECT_EQ(*got, c.want) << (c.setting ? c.setting : "(unset)") << " " << c.term << " " << c.codeset;
    EXPECT_EQ(error, "");
  }
}

TEST(CharsetTest, UnknownSettingIsAnErrorOnOneLine) {
  for (const char* bad : {"latin1", "utf-8", "cp 437", "asciii"}) {
    std::string error;
    EXPECT_EQ(ChooseCharset(bad, "xterm", "UTF-8", error), std::nullopt) << bad;
    EXPECT_EQ(error, std::string("QNUTILS_CHARSET is \"") + bad + "\"; it must be utf8, cp437 or ascii.");
  }
  // The value is shown, never sent: no control byte of it reaches the sysop's terminal.
  const std::pair<const char*, const char*> shown[] = {
      {"x\x1b[2J\x07", "x\\x1B[2J\\x07"},
      {"utf8\r\n", "utf8\\x0D\\x0A"},
      {"caf\xc3\xa9\x9b\x7f", "caf\\xC3\\xA9\\x9B\\x7F"},
      {"a\\x41", "a\\x5Cx41"},  // a backslash of its own cannot pass for one of these
  };
  for (auto [bad, text] : shown) {
    std::string error;
    EXPECT_EQ(ChooseCharset(bad, "xterm", "UTF-8", error), std::nullopt);
    EXPECT_EQ(error, std::string("QNUTILS_CHARSET is \"") + text + "\"; it must be utf8, cp437 or ascii.");
  }
}

TEST(CharsetTest, LineDrawingSetUnlessTermHasNone) {
  for (const char* term : {"xterm", "xterm-256color", "linux", "screen", "tmux-256color", "vt100", "vt220"}) {
    EXPECT_EQ(LineDrawingForTerm(term), LineDrawing::Vt100) << term;
  }
  for (const char* term : {"", "dumb", "dumb-emacs-ansi", "unknown", "vt52", "syncterm", "ansi", "pcansi"}) {
    EXPECT_EQ(LineDrawingForTerm(term), LineDrawing::Plain) << term;
  }
}

TEST(CharsetTest, CodesetOfALocaleName) {
  EXPECT_EQ(CodesetOfLocaleName("en_GB.UTF-8"), "UTF-8");
  EXPECT_EQ(CodesetOfLocaleName("de_DE.ISO-8859-15@euro"), "ISO-8859-15");
  EXPECT_EQ(CodesetOfLocaleName("C.utf8"), "utf8");
  EXPECT_EQ(CodesetOfLocaleName("C"), "");
  EXPECT_EQ(CodesetOfLocaleName("POSIX"), "");
}

TEST(CharsetTest, LocaleCodesetFollowsTheFirstVariableSet) {
  // Names of locales that are not installed here: the name alone tells the set.
  const struct {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, "xx_YY.UTF-8", true},         {"xx_YY.ISO-8859-1", nullptr, "xx_YY.UTF-8", false},
      {"", "xx_YY.utf8@euro", "C", true},               {nullptr, "C", "xx_YY.UTF-8", false},
      {nullptr, nullptr, "POSIX", false},               {nullptr, nullptr, nullptr, false},
  };
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    if (v) saved[i] = v;
  }
  for (const auto& c : cases) {
    const char* values[] = {c.lcAll, c.lcCtype, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) {
        setenv(names[i], values[i], 1);
      } else {
        unsetenv(names[i]);
      }
    }
    std::string error;
    EXPECT_EQ(ChooseCharset(nullptr, "xterm", LocaleCodeset(), error), c.utf8 ? Charset::Utf8 : Charset::Ascii)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " " << (c.lang ? c.lang : "-");
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      setenv(names[i], saved[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

TEST(CharsetTest, ControlPicturesGetAPrintableCp437Form) {
  for (int b = 0; b < 256; ++b) {
    const uint8_t form = Cp437PrintableForm(static_cast<uint8_t>(b));
    EXPECT_TRUE(form >= 0x20 && form != 0x7F) << b;  // never a control code
    if (b >= 0x20 && b != 0x7F) {
      EXPECT_EQ(form, b) << b;  // printable bytes pass unchanged
    }
  }
  EXPECT_EQ(Cp437PrintableForm(0x00), ' ');
  EXPECT_EQ(Cp437PrintableForm(0x01), 'o');   // ☺
  EXPECT_EQ(Cp437PrintableForm(0x07), 0xF9);  // • as ∙
  EXPECT_EQ(Cp437PrintableForm(0x1B), '<');   // ← (ESC) never starts a sequence
  EXPECT_EQ(Cp437PrintableForm(0x1C), 0xC0);  // ∟ as └
  EXPECT_EQ(Cp437PrintableForm(0x7F), '^');   // ⌂
}

TEST(CharsetTest, AsciiFormsStayWithinPrintableAscii) {
  for (int b = 0; b < 256; ++b) {
    const char form = Cp437AsciiForm(static_cast<uint8_t>(b));
    EXPECT_TRUE(form >= 0x20 && form <= 0x7E) << b;
    if (b >= 0x20 && b <= 0x7E) {
      EXPECT_EQ(form, b) << b;
    }
  }
  const std::pair<uint8_t, char> samples[] = {
      {0x82, 'e'}, {0x8E, 'A'}, {0x9A, 'U'}, {0xA4, 'n'}, {0xE1, 'B'}, {0xE3, 'p'}, {0xF8, 'o'}, {0xFF, ' '},
      {0xC9, '+'}, {0xCD, '-'}, {0xBA, '|'}, {0xB3, '|'}, {0xC5, '+'}, {0xB1, '#'}, {0xDB, '#'}, {0xDC, '#'},
      {0x18, '^'}, {0x10, '>'},
  };
  for (auto [byte, ascii] : samples) EXPECT_EQ(Cp437AsciiForm(byte), ascii) << int(byte);
}

TEST(CharsetTest, BoxDrawingBytesHaveTheirSingleLineVt100Form) {
  // Single and double lines alike: the VT100 set has single lines only.
  const std::pair<uint8_t, char> lines[] = {
      {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},  // ┌ ╔ ╒ ╓
      {0xBF, 'k'}, {0xBB, 'k'}, {0xC0, 'm'}, {0xC8, 'm'}, {0xD9, 'j'}, {0xBC, 'j'},
      {0xC4, 'q'}, {0xCD, 'q'}, {0xB3, 'x'}, {0xBA, 'x'},
      {0xC3, 't'}, {0xCC, 't'}, {0xB4, 'u'}, {0xB9, 'u'}, {0xC2, 'w'}, {0xCB, 'w'}, {0xC1, 'v'}, {0xCA, 'v'},
      {0xC5, 'n'}, {0xCE, 'n'}, {0xD8, 'n'},
  };
  for (auto [byte, dec] : lines) EXPECT_EQ(Cp437LineDrawingForm(byte), dec) << int(byte);
  // Shades, blocks and everything outside 0xB3..0xDA have none.
  for (int b : {0x00, 0x41, 0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xFE}) EXPECT_EQ(Cp437LineDrawingForm(b), 0) << b;
  // Where lines have no set, the ASCII forms follow the same shapes.
  for (int b = 0; b < 256; ++b) {
    const char dec = Cp437LineDrawingForm(static_cast<uint8_t>(b));
    if (dec == 0) continue;
    EXPECT_EQ(Cp437AsciiForm(static_cast<uint8_t>(b)), dec == 'x' ? '|' : dec == 'q' ? '-' : '+') << b;
  }
}

}  // namespace
}  // namespace qn

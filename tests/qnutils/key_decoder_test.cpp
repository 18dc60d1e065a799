#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace qn {
namespace {

using namespace keys;

std::vector<Key> Drain(KeyDecoder& d) {
  std::vector<Key> out;
  while (auto k = d.Next()) out.push_back(*k);
  return out;
}

// Feeds the chunks at once, one after another, then lets the escape delay pass.
std::vector<Key> Decode(const std::vector<std::string>& chunks, Charset charset = Charset::Utf8) {
  KeyDecoder d(KeyDecoder::kDefaultEscDelayMs, charset);
  for (const auto& c : chunks) d.Feed(c);
  d.Elapsed(KeyDecoder::kDefaultEscDelayMs);
  return Drain(d);
}

std::string Show(const std::vector<Key>& keys) {
  std::string s;
  for (const Key& k : keys) s += "(" + std::to_string(k.code) + "," + std::to_string(k.scan) + ")";
  return s;
}

struct SequenceCase {
  const char* bytes;
  std::vector<Key> keys;
};

const std::vector<SequenceCase> kCases = {
    // Arrows: normal and application mode, with modifiers, rxvt's shifted forms.
    {"\x1b[A", {Up}}, {"\x1bOA", {Up}}, {"\x1b[1;5A", {Up}}, {"\x1b[a", {Up}}, {"\x1bO5A", {Up}},
    {"\x1b[B", {Down}}, {"\x1bOB", {Down}}, {"\x1b[1;2B", {Down}},
    {"\x1b[C", {Right}}, {"\x1bOC", {Right}}, {"\x1b[D", {Left}}, {"\x1bOD", {Left}},
    // Home and End in every common form.
    {"\x1b[1~", {Home}}, {"\x1b[H", {Home}}, {"\x1bOH", {Home}}, {"\x1b[7~", {Home}}, {"\x1b[1;5H", {Home}},
    {"\x1b[4~", {End}}, {"\x1b[F", {End}}, {"\x1bOF", {End}}, {"\x1b[8~", {End}}, {"\x1bOw", {End}},
    // Paging and editing keys, with modifiers and rxvt's endings.
    {"\x1b[5~", {PgUp}}, {"\x1b[5;5~", {PgUp}}, {"\x1b[6~", {PgDn}}, {"\x1b[6^", {PgDn}},
    {"\x1b[2~", {Ins}}, {"\x1b[3~", {Del}}, {"\x1b[3$", {Del}},
    // SyncTERM and other ANSI-BBS terminals; with a parameter these are no keys.
    {"\x1b[K", {End}}, {"\x1b[V", {PgUp}}, {"\x1b[U", {PgDn}}, {"\x1b[@", {Ins}}, {"\x1b[2Kq", {Char('q')}},
    // F1..F10: xterm, vt, Linux console, xterm with modifiers.
    {"\x1bOP", {F(1)}}, {"\x1bOQ", {F(2)}}, {"\x1bOR", {F(3)}}, {"\x1bOS", {F(4)}}, {"\x1b[1;5P", {F(1)}},
    {"\x1b[11~", {F(1)}}, {"\x1b[12~", {F(2)}}, {"\x1b[13~", {F(3)}}, {"\x1b[14~", {F(4)}}, {"\x1b[15~", {F(5)}},
    {"\x1b[17~", {F(6)}}, {"\x1b[18~", {F(7)}}, {"\x1b[19~", {F(8)}}, {"\x1b[20~", {F(9)}}, {"\x1b[21~", {F(10)}},
    {"\x1b[[A", {F(1)}}, {"\x1b[[B", {F(2)}}, {"\x1b[[C", {F(3)}}, {"\x1b[[D", {F(4)}}, {"\x1b[[E", {F(5)}},
    // Backspace in both forms; CR LF (and telnet's CR NUL) is one Enter; a lone LF is
    // Ctrl-J, code 10, which nothing takes for Enter.
    {"\x7f", {Backspace}}, {"\x08", {Backspace}},
    {"\r", {Enter}}, {"\r\n", {Enter}}, {"\n", {Char(10)}},
    {"\n\r", {Char(10), Enter}}, {"\r\r\n", {Enter, Enter}}, {"\r\n\n", {Enter, Char(10)}},
    {"a\nb", {Char('a'), Char(10), Char('b')}},
    // Ordinary keys, including control codes DOS also gives.
    {"x", {Char('x')}}, {"\t", {Tab}}, {"\x01", {Char(1)}}, {"[O", {Char('['), Char('O')}},
    // Escape alone, and Escape followed at once by a key that starts no sequence.
    {"\x1b", {Escape}}, {"\x1bx", {Escape, Char('x')}}, {"\x1b\x1b", {Escape, Escape}},
    {"\x1b\r", {Escape, Enter}}, {"\x1b\x7f", {Escape, Backspace}}, {"\x1b\x1b[A", {Escape, Up}},
    {"\x1b\xc3\xa9", {Escape, Char(0x82)}},
    // A sequence cut short by the delay: ESC [ and ESC O alone are what was typed.
    {"\x1b[", {Escape, Char('[')}}, {"\x1bO", {Escape, Char('O')}}, {"\x1b[1", {}}, {"\x1b[[", {}},
    // Unknown or private sequences are swallowed whole, and the next key still comes through.
    {"\x1b[Zq", {Char('q')}}, {"\x1b[2Aq", {Char('q')}}, {"\x1b[24~q", {Char('q')}}, {"\x1bOZq", {Char('q')}},
    {"\x1b[200~q", {Char('q')}}, {"\x1b[<0;10;5Mq", {Char('q')}}, {"\x1b[?1;2cq", {Char('q')}},
    {"\x1b[[Zq", {Char('q')}}, {"\x1b[Pq", {Char('q')}},
    // A control byte breaks a sequence; it is still its own key.
    {"\x1b[1\r", {Enter}}, {"\x1b[\r", {Escape, Char('['), Enter}},
    // Typed UTF-8 to CP437; characters without a CP437 form are dropped.
    {"\xc3\xa9", {Char(0x82)}},           // é
    {"\xe2\x96\x91", {Char(0xB0)}},       // ░
    {"\xc3\x9f", {Char(0xE1)}},           // ß
    {"\xc2\xa0", {Char(0xFF)}},           // no-break space
    {"\xe2\x98\xba", {}},                 // ☺ is a control code in CP437: never typed as one
    {"\xe2\x8c\x82", {Char(0x7F)}},       // ⌂ is the printable 0x7F, not Backspace
    {"\xe2\x82\xac", {}},                 // €
    {"\xf0\x9f\x98\x80", {}},             // an emoji
    {"\xc0\xafx", {Char('x')}},           // overlong '/'
    {"\xed\xa0\x80x", {Char('x')}},       // a surrogate
    {"\xe9x", {Char('x')}},               // a Latin-1 byte: a broken character
    {"\x9b" "Ax", {Char('A'), Char('x')}},  // a stray continuation byte
};

TEST(KeyDecoderTest, DecodesEveryFormOfEachKey) {
  for (const SequenceCase& c : kCases) {
    const std::string bytes = c.bytes;
    EXPECT_EQ(Show(Decode({bytes})), Show(c.keys)) << "bytes: " << testing::PrintToString(bytes);
  }
}

TEST(KeyDecoderTest, SequencesSplitAcrossReadsDecodeTheSame) {
  for (const SequenceCase& c : kCases) {
    const std::string bytes = c.bytes;
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      EXPECT_EQ(Show(Decode({bytes.substr(0, cut), bytes.substr(cut)})), Show(c.keys))
          << "bytes: " << testing::PrintToString(bytes) << " cut at " << cut;
    }
    std::vector<std::string> singles;
    for (char ch : bytes) singles.emplace_back(1, ch);
    EXPECT_EQ(Show(Decode(singles)), Show(c.keys)) << "byte by byte: " << testing::PrintToString(bytes);
  }
}

TEST(KeyDecoderTest, Cp437TerminalsTypeCp437Bytes) {
  // A BBS terminal sends the byte of the CP437 character typed; UTF-8 means nothing to it.
  const std::vector<SequenceCase> cases = {
      {"\x82", {Char(0x82)}},                        // é
      {"\xc3\xa9", {Char(0xC3), Char(0xA9)}},        // ├⌐, not é
      {"\x9b" "A", {Char(0x9B), Char('A')}},         // ¢ is no 8-bit CSI
      {"\xff\x80", {Char(0xFF), Char(0x80)}},
      {"\x1b\x82", {Escape, Char(0x82)}},
      {"\x1b[A\x7f\r", {Up, Backspace, Enter}},      // keys as in every character set
      {"\x1b[K", {End}},
  };
  for (const SequenceCase& c : cases) {
    EXPECT_EQ(Show(Decode({c.bytes}, Charset::Cp437)), Show(c.keys)) << testing::PrintToString(std::string(c.bytes));
  }
  // The ASCII character set reads typed characters as UTF-8, as the UTF-8 set does.
  EXPECT_EQ(Show(Decode({"\xc3\xa9\x82"}, Charset::Ascii)), Show({Char(0x82)}));
}

TEST(KeyDecoderTest, BbsTerminalsSendDelAs0x7FAndBackspaceAs0x08) {
  for (bool bbs : {false, true}) {
    KeyDecoder d(KeyDecoder::kDefaultEscDelayMs, bbs ? Charset::Cp437 : Charset::Utf8, bbs);
    d.Feed("a\x7f\x08\x1b\x7f\x1b[3~");
    d.Elapsed(KeyDecoder::kDefaultEscDelayMs);
    EXPECT_EQ(Show(Drain(d)), bbs ? Show({Char('a'), Del, Backspace, Escape, Del, Del})
                                  : Show({Char('a'), Backspace, Backspace, Escape, Backspace, Del}));
  }
}

TEST(KeyDecoderTest, CrNulIsOneEnter) {
  // The table's C strings cannot hold a NUL in the middle.
  EXPECT_EQ(Show(Decode({std::string("\r\0x", 3)})), Show({Enter, Char('x')}));
  EXPECT_EQ(Show(Decode({std::string("\0", 1)})), "");
}

TEST(KeyDecoderTest, LoneEscapeWaitsForTheDelay) {
  KeyDecoder d;
  EXPECT_EQ(d.MsUntilTimeout(), -1);
  d.Feed("\x1b");
  EXPECT_EQ(d.MsUntilTimeout(), 50);
  d.Elapsed(30);
  EXPECT_EQ(d.MsUntilTimeout(), 20);
  d.Elapsed(19);
  EXPECT_FALSE(d.HasKey());
  d.Elapsed(1);
  EXPECT_EQ(Show(Drain(d)), Show({Escape}));
  EXPECT_EQ(d.MsUntilTimeout(), -1);
}

TEST(KeyDecoderTest, PauseInsideTheDelayKeepsASequenceWhole) {
  KeyDecoder d;
  d.Feed("\x1b");
  d.Elapsed(40);
  d.Feed("[1");
  d.Elapsed(40);  // the delay counts from the last byte
  d.Feed("~");
  EXPECT_EQ(Show(Drain(d)), Show({Home}));
}

TEST(KeyDecoderTest, PauseLongerThanTheDelaySplitsEscapeFromWhatFollows) {
  KeyDecoder d;
  d.Feed("\x1b");
  d.Elapsed(60);
  d.Feed("[1~");  // after a timed-out ESC these are plain typed keys, never a sequence
  EXPECT_EQ(Show(Drain(d)), Show({Escape, Char('['), Char('1'), Char('~')}));
}

TEST(KeyDecoderTest, ALfLongAfterACrIsCtrlJ) {
  KeyDecoder d;
  d.Feed("\r");
  d.Elapsed(1000);
  d.Feed("\n");
  EXPECT_EQ(Show(Drain(d)), Show({Enter, Char(10)}));
}

TEST(KeyDecoderTest, EscDelayComesFromTheEnvironmentValue) {
  EXPECT_EQ(KeyDecoder::EscDelayFrom(nullptr), 50);
  EXPECT_EQ(KeyDecoder::EscDelayFrom(""), 50);
  EXPECT_EQ(KeyDecoder::EscDelayFrom("25"), 25);
  EXPECT_EQ(KeyDecoder::EscDelayFrom("0"), 0);
  EXPECT_EQ(KeyDecoder::EscDelayFrom("1000"), 1000);
  EXPECT_EQ(KeyDecoder::EscDelayFrom("abc"), 50);
  EXPECT_EQ(KeyDecoder::EscDelayFrom("-5"), 50);
  EXPECT_EQ(KeyDecoder::EscDelayFrom("99999999999"), 50);

  KeyDecoder fast(KeyDecoder::EscDelayFrom("25"));
  fast.Feed("\x1b");
  fast.Elapsed(24);
  EXPECT_FALSE(fast.HasKey());
  fast.Elapsed(1);
  EXPECT_EQ(Show(Drain(fast)), Show({Escape}));

  KeyDecoder slow(KeyDecoder::EscDelayFrom("200"));
  slow.Feed("\x1b");
  slow.Elapsed(150);
  slow.Feed("OA");
  EXPECT_EQ(Show(Drain(slow)), Show({Up}));

  KeyDecoder none(0);
  none.Feed("\x1b");
  EXPECT_EQ(none.MsUntilTimeout(), 0);
  none.Elapsed(0);
  EXPECT_EQ(Show(Drain(none)), Show({Escape}));
}

TEST(KeyDecoderTest, OverlongJunkSequenceIsSwallowedWhole) {
  KeyDecoder d;
  d.Feed("\x1b[" + std::string(500, '1') + "~z");
  EXPECT_EQ(Show(Drain(d)), Show({Char('z')}));
}

}  // namespace
}  // namespace qn

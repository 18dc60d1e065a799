// The Windows console's key events give the same keys as the bytes a Unix terminal sends
// for the same key: each case is checked against the key decoder as well as its keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/console_keys.h"
#include "terminal/key_decoder.h"

namespace qn {
namespace {

using namespace keys;
using namespace console;

// These key codes are named here for the cases below; the other kVk names and the modifier flags
// come from the included headers.
constexpr uint16_t kVkShift = 0x10, kVkOem4 = 0xDB, kVkOem6 = 0xDD, kVkF5 = 0x74, kVkF12 = 0x7B;

// Each builds one event with a repeat count of 1; the held-key case shows that the second field is
// the count. A character of 0 means the event carries none.
ConsoleKeyEvent Press(uint16_t vk, char16_t ch = 0, uint32_t state = 0) { return {true, 1, vk, 0, ch, state}; }
ConsoleKeyEvent Release(uint16_t vk, char16_t ch = 0, uint32_t state = 0) { return {false, 1, vk, 0, ch, state}; }

// Each case is one key as both sources give it. keys is what each source must decode to, and an
// empty list means the key yields nothing, as for F11, Shift+Tab or a character without a usable
// CP437 byte.
struct Case {
  const char* what;
  std::vector<ConsoleKeyEvent> events;
  const char* terminalBytes;  // what an xterm sends for the same key
  std::vector<Key> keys;
};

// Modifiers on cursor and function keys are dropped, and Alt becomes an Escape before the key.
// AltGr (Right Alt with Left Ctrl) gives its character alone. Characters arrive as CP437 bytes,
// such as é as 0x82 and ê as 0x88; one with no CP437 byte, or whose byte is a control code, gives
// no key. With Alt and keypad digits, only Alt's release carries the character, so the digit
// presses give nothing.
const std::vector<Case> kCases = {
    {"Up", {Press(kVkUp, 0, kEnhancedKey)}, "\x1b[A", {Up}},
    {"Ctrl+Down", {Press(kVkDown, 0, kEnhancedKey | kLeftCtrl)}, "\x1b[1;5B", {Down}},
    {"Alt+Left", {Press(kVkLeft, 0, kEnhancedKey | kLeftAlt)}, "\x1b[1;3D", {Left}},
    {"Shift+Right", {Press(kVkRight, 0, kEnhancedKey | kShift)}, "\x1b[1;2C", {Right}},
    {"Home", {Press(kVkHome, 0, kEnhancedKey)}, "\x1b[H", {Home}},
    {"End", {Press(kVkEnd, 0, kEnhancedKey)}, "\x1b[F", {End}},
    {"keypad Home, Num Lock off", {Press(kVkHome)}, "\x1b[1~", {Home}},
    {"PgUp", {Press(kVkPrior, 0, kEnhancedKey)}, "\x1b[5~", {PgUp}},
    {"PgDn", {Press(kVkNext, 0, kEnhancedKey)}, "\x1b[6~", {PgDn}},
    {"Ins", {Press(kVkInsert, 0, kEnhancedKey)}, "\x1b[2~", {Ins}},
    {"Del", {Press(kVkDelete, 0, kEnhancedKey)}, "\x1b[3~", {Del}},
    {"F1", {Press(kVkF1)}, "\x1bOP", {F(1)}},
    {"Shift+F1", {Press(kVkF1, 0, kShift)}, "\x1b[1;2P", {F(1)}},
    {"F5", {Press(kVkF5)}, "\x1b[15~", {F(5)}},
    {"F10", {Press(kVkF10)}, "\x1b[21~", {F(10)}},
    {"F11", {Press(kVkF11)}, "\x1b[23~", {}},
    {"F12", {Press(kVkF12)}, "\x1b[24~", {}},
    {"Enter", {Press(kVkReturn, u'\r')}, "\r", {Enter}},
    {"keypad Enter", {Press(kVkReturn, u'\r', kEnhancedKey)}, "\r", {Enter}},
    {"Ctrl+Enter, which the console gives as LF", {Press(kVkReturn, u'\n', kLeftCtrl)}, "\r", {Enter}},
    {"Ctrl+J", {Press('J', u'\n', kLeftCtrl)}, "\n", {Char('\n')}},
    {"Backspace", {Press(kVkBack, u'\b')}, "\x7f", {Backspace}},
    {"Ctrl+Backspace", {Press(kVkBack, 0x7F, kLeftCtrl)}, "\x08", {Backspace}},
    {"Tab", {Press(kVkTab, u'\t')}, "\t", {Tab}},
    {"Shift+Tab", {Press(kVkTab, u'\t', kShift)}, "\x1b[Z", {}},
    {"Escape", {Press(kVkEscape, 0x1B)}, "\x1b", {Escape}},
    {"Alt+Backspace", {Press(kVkBack, u'\b', kLeftAlt)}, "\x1b\x7f", {Escape, Backspace}},
    {"a", {Press('A', u'a')}, "a", {Char('a')}},
    {"Shift+a", {Press('A', u'A', kShift)}, "A", {Char('A')}},
    {"Ctrl+A", {Press('A', 0x01, kLeftCtrl)}, "\x01", {Char(1)}},
    {"Ctrl+H", {Press('H', 0x08, kRightCtrl)}, "\x08", {Backspace}},
    {"Ctrl+M", {Press('M', u'\r', kLeftCtrl)}, "\r", {Enter}},
    {"Ctrl+[", {Press(kVkOem4, 0x1B, kLeftCtrl)}, "\x1b", {Escape}},
    {"Alt+x", {Press('X', u'x', kLeftAlt)}, "\x1bx", {Escape, Char('x')}},
    {"Right Alt+x on a US keyboard", {Press('X', u'x', kRightAlt)}, "\x1bx", {Escape, Char('x')}},
    {"Alt+1", {Press('1', u'1', kLeftAlt)}, "\x1b" "1", {Escape, Char('1')}},
    {"Ctrl+Alt+A", {Press('A', 0x01, kLeftAlt | kLeftCtrl)}, "\x1b\x01", {Escape, Char(1)}},
    {"Ctrl+Alt+A without a character", {Press('A', 0, kLeftAlt | kLeftCtrl)}, "\x1b\x01", {Escape, Char(1)}},
    {"AltGr+Q on a German keyboard", {Press('Q', u'@', kRightAlt | kLeftCtrl)}, "@", {Char('@')}},
    {"AltGr+2 on a German keyboard", {Press('2', u'\u00B2', kRightAlt | kLeftCtrl)}, "\xc2\xb2", {Char(0xFD)}},
    {"AltGr+E: the euro, which CP437 lacks", {Press('E', u'\u20AC', kRightAlt | kLeftCtrl)}, "\xe2\x82\xac", {}},
    {"é on a French keyboard", {Press('2', u'\u00E9')}, "\xc3\xa9", {Char(0x82)}},
    {"dead ^ then e", {Press(kVkOem6), Release(kVkOem6), Press('E', u'\u00EA'), Release('E', u'\u00EA')}, "\xc3\xaa",
     {Char(0x88)}},
    {"⌂, CP437's printable 0x7F", {Press(0xE7, u'\u2302')}, "\xe2\x8c\x82", {Char(0x7F)}},
    {"☺, whose CP437 byte is a control code", {Press(0xE7, u'\u263A')}, "\xe2\x98\xba", {}},
    {"a character beyond the BMP", {Press(0xE7, 0xD83D), Press(0xE7, 0xDE00)}, "\xf0\x9f\x98\x80", {}},
    {"Alt+numpad 1 3 0: é on Alt's release",
     {Press(kVkMenu, 0, kLeftAlt), Press(kVkNumpad0 + 1, 0, kLeftAlt | kNumLock),
      Release(kVkNumpad0 + 1, 0, kLeftAlt | kNumLock), Press(kVkNumpad0 + 3, 0, kLeftAlt | kNumLock),
      Press(kVkNumpad0, 0, kLeftAlt | kNumLock), Release(kVkMenu, u'\u00E9', kNumLock)},
     "\xc3\xa9", {Char(0x82)}},
    {"Alt+keypad digits with Num Lock off", {Press(kVkMenu, 0, kLeftAlt), Press(kVkHome, u'7', kLeftAlt),
                                             Release(kVkMenu, u'\u00E9')},
     "\xc3\xa9", {Char(0x82)}},
    {"a released", {Release('A', u'a')}, "", {}},
    {"Shift alone", {Press(kVkShift, 0, kShift)}, "", {}},
    {"a held: repeat count 3", {{true, 3, 'A', 0, u'a', 0}}, "aaa", {Char('a'), Char('a'), Char('a')}},
};

// Shows each key as (code,scan) so that a mismatch prints both fields. An empty list shows as
// "(none)" so that a missing key is visible in the failure message.
std::string KeysText(const std::vector<Key>& keys) {
  std::string s;
  for (const Key& k : keys) s += "(" + std::to_string(k.code) + "," + std::to_string(k.scan) + ")";
  return s.empty() ? "(none)" : s;
}

// Each case's events go through AppendConsoleKeys, which adds to one list across events, as the
// dead-key and Alt+numpad cases need. Its terminal bytes go through a fresh KeyDecoder, so no
// state carries over from the case before.
TEST(ConsoleKeys, EachKeyGivesWhatTheSameKeyGivesOnAUnixTerminal) {
  for (const Case& c : kCases) {
    std::vector<Key> fromConsole;
    for (const ConsoleKeyEvent& e : c.events) AppendConsoleKeys(e, fromConsole);
    KeyDecoder decoder;
    decoder.Feed(c.terminalBytes);
    // Lets the escape delay pass, so a lone ESC at the end, as in the Escape case, is given out as
    // Escape instead of being held as the possible start of a sequence.
    decoder.Elapsed(KeyDecoder::kDefaultEscDelayMs);
    std::vector<Key> fromTerminal;
    while (auto k = decoder.Next()) fromTerminal.push_back(*k);
    EXPECT_EQ(KeysText(fromConsole), KeysText(c.keys)) << c.what;
    // Both sources are compared with the expected list rather than with each other, so a fault on
    // either side is reported on its own.
    EXPECT_EQ(KeysText(fromTerminal), KeysText(c.keys)) << c.what << " (the terminal's bytes)";
  }
}

}  // namespace
}  // namespace qn

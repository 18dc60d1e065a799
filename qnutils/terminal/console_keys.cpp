#include "terminal/console_keys.h"

#include <optional>

#include "platform/cp437.h"

namespace qn {

namespace {

using namespace console;

// Keys known by their virtual key alone, whatever the modifiers and the character.
std::optional<Key> NamedKey(uint16_t vk) {
  switch (vk) {
    case kVkBack: return keys::Backspace;
    case kVkTab: return keys::Tab;
    case kVkReturn: return keys::Enter;
    case kVkEscape: return keys::Escape;
    case kVkPrior: return keys::PgUp;
    case kVkNext: return keys::PgDn;
    case kVkEnd: return keys::End;
    case kVkHome: return keys::Home;
    case kVkLeft: return keys::Left;
    case kVkUp: return keys::Up;
    case kVkRight: return keys::Right;
    case kVkDown: return keys::Down;
    case kVkInsert: return keys::Ins;
    case kVkDelete: return keys::Del;
    default: break;
  }
  if (vk >= kVkF1 && vk <= kVkF10) return keys::F(vk - kVkF1 + 1);
  return std::nullopt;
}

// A typed character as the program reads it: control codes as themselves (Ctrl-letters,
// Ctrl-[ as Escape), DEL as Backspace as a terminal's 0x7F is, anything else only where
// CP437 has a printable form of it. A surrogate half (a character beyond the BMP, which
// CP437 has none of) and NUL give nothing.
std::optional<Key> CharacterKey(char16_t ch) {
  if (ch == 0 || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  if (ch == 0x7F) return keys::Backspace;
  if (ch < 0x80) return keys::Char(static_cast<uint8_t>(ch));
  const auto byte = UnicodeToCp437(ch);
  if (byte && (*byte >= 0x80 || *byte == 0x7F)) return keys::Char(*byte);
  return std::nullopt;
}

// A digit key of the numeric keypad: with Num Lock off the keypad's 0..9 are Ins, End,
// Down ... Home, Up, PgUp and Clear without the enhanced-key flag the separate keys have.
bool OnKeypad(const ConsoleKeyEvent& event) {
  const uint16_t vk = event.virtualKey;
  if (vk >= kVkNumpad0 && vk <= kVkNumpad9) return true;
  const bool editingKey = (vk >= kVkPrior && vk <= kVkDown) || vk == kVkInsert || vk == kVkClear;
  return editingKey && (event.controlKeyState & kEnhancedKey) == 0;
}

}  // namespace

void AppendConsoleKeys(const ConsoleKeyEvent& event, std::vector<Key>& keys) {
  const bool alt = (event.controlKeyState & (kLeftAlt | kRightAlt)) != 0;
  const bool ctrl = (event.controlKeyState & (kLeftCtrl | kRightCtrl)) != 0;
  std::optional<Key> key;
  bool escapeFirst = false;
  if (!event.keyDown) {
    // Alt+numpad digits: the character comes with Alt's release, and is no Alt+key.
    if (event.virtualKey == kVkMenu) key = CharacterKey(event.unicodeChar);
  } else if (alt && !ctrl && OnKeypad(event)) {
    // Alt held over the keypad's digits (Num Lock on or off) types a character by its
    // number, which comes with Alt's release.
  } else if (const auto named = NamedKey(event.virtualKey)) {
    key = named;
    // A terminal sends Alt+Enter, Alt+Tab, Alt+Backspace and Alt+Escape as ESC and the
    // key; its modified arrows, editing and function keys as the plain key.
    const bool characterKey = event.virtualKey == kVkBack || event.virtualKey == kVkTab ||
                              event.virtualKey == kVkReturn || event.virtualKey == kVkEscape;
    escapeFirst = alt && !ctrl && characterKey;
    // Shift+Tab comes from a terminal as ESC [ Z, which is no key.
    if (event.virtualKey == kVkTab && (event.controlKeyState & kShift) != 0) key.reset();
  } else if (event.virtualKey >= kVkF11 && event.virtualKey <= kVkF24) {
    // F11..F24: no key, whatever character a layout gives them.
  } else {
    key = CharacterKey(event.unicodeChar);
    if (!key && ctrl && event.virtualKey >= 'A' && event.virtualKey <= 'Z' && event.unicodeChar == 0) {
      // Ctrl+Alt+letter comes with no character on some layouts: still the control code.
      key = keys::Char(static_cast<uint8_t>(event.virtualKey - 'A' + 1));
    }
    // AltGr is Ctrl+Alt to the console: with a printable character it types that character.
    const bool altGr = ctrl && event.unicodeChar >= 0x20;
    escapeFirst = alt && !altGr;
  }
  if (!key) return;
  const int times = event.repeatCount > 0 ? event.repeatCount : 1;
  for (int i = 0; i < times; ++i) {
    if (escapeFirst) keys.push_back(keys::Escape);
    keys.push_back(*key);
  }
}

}  // namespace qn

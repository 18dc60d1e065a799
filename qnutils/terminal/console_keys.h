// Turns the key events of the Windows console (ReadConsoleInputW's KEY_EVENT_RECORD) into
// keys as DOS gives them: the same keys the key decoder (terminal/key_decoder.h) gives for
// the bytes a Unix terminal sends when the same key is pressed.
//
// Pure and free of Windows headers, so the table is tested on every system; the console
// terminal copies each record into a ConsoleKeyEvent. The numbers below are Windows's own
// (winuser.h's virtual keys, wincon.h's control key states).
//
//   arrows, Home/End, PgUp/PgDn, Ins/Del   by virtual key, with or without Shift, Ctrl or
//                                          Alt (a terminal's modified arrow is the plain
//                                          key too), keypad or not (Num Lock off)
//   F1..F10                                by virtual key, modifiers ignored likewise;
//                                          F11 and F12 give nothing, as on a terminal
//                                          (the DOS program's keyboard call never saw them)
//   Enter, Backspace, Tab, Escape          by virtual key
//   characters                             the typed character (uChar) in CP437, as a
//                                          typed UTF-8 character is taken; Ctrl-letters
//                                          are their control codes
//   Alt+key                                Escape, then the key: what a terminal's Alt sends
//   Alt+keypad digits                      nothing until Alt is let go (below)
//   AltGr (Ctrl+Alt with a character)      the character alone: keyboards type @ \ { € with it
//   dead keys                              nothing; the character they make comes with the next key
// Key releases give nothing, except the release of Alt that ends Alt+numpad digits, which
// carries the character typed that way.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/terminal.h"

namespace qn {

// One KEY_EVENT_RECORD, field for field.
struct ConsoleKeyEvent {
  bool keyDown = true;
  uint16_t repeatCount = 1;
  uint16_t virtualKey = 0;
  uint16_t virtualScanCode = 0;
  char16_t unicodeChar = 0;
  uint32_t controlKeyState = 0;
};

namespace console {
// dwControlKeyState bits.
constexpr uint32_t kRightAlt = 0x0001, kLeftAlt = 0x0002, kRightCtrl = 0x0004, kLeftCtrl = 0x0008,
                   kShift = 0x0010, kNumLock = 0x0020, kEnhancedKey = 0x0100;
// Virtual key codes.
constexpr uint16_t kVkBack = 0x08, kVkTab = 0x09, kVkClear = 0x0C, kVkReturn = 0x0D, kVkMenu = 0x12, kVkEscape = 0x1B,
                   kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25,
                   kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkInsert = 0x2D, kVkDelete = 0x2E,
                   kVkF1 = 0x70, kVkF10 = 0x79, kVkF11 = 0x7A, kVkF24 = 0x87, kVkNumpad0 = 0x60,
                   kVkNumpad9 = 0x69;
}  // namespace console

// Appends to `keys` what one event gives (nothing, one key, or Escape and a key), as many
// times as its repeat count says.
void AppendConsoleKeys(const ConsoleKeyEvent& event, std::vector<Key>& keys);

}  // namespace qn

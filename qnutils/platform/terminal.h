// The one interface between the program and whatever shows its screen and gives it keys:
// a real terminal, or a headless one in tests.
#pragma once

#include <array>
#include <cstdint>

#include "platform/video.h"

namespace qn {

// A key as DOS gives it: an ordinary key is its code; an extended key has code 0
// and its scan code in `scan` (Home 71, Up 72, PgUp 73, Left 75, Right 77, End 79,
// Down 80, PgDn 81, Ins 82, Del 83, F1..F10 59..68).
struct Key {
  uint8_t code = 0;
  uint8_t scan = 0;
  bool operator==(const Key&) const = default;
};

namespace keys {
constexpr Key Enter{13, 0};
constexpr Key Escape{27, 0};
constexpr Key Backspace{8, 0};
constexpr Key Tab{9, 0};
constexpr Key Home{0, 71};
constexpr Key Up{0, 72};
constexpr Key PgUp{0, 73};
constexpr Key Left{0, 75};
constexpr Key Right{0, 77};
constexpr Key End{0, 79};
constexpr Key Down{0, 80};
constexpr Key PgDn{0, 81};
constexpr Key Ins{0, 82};
constexpr Key Del{0, 83};
constexpr Key F(int n) { return Key{0, static_cast<uint8_t>(58 + n)}; }  // F1..F10
constexpr Key Char(uint8_t c) { return Key{c, 0}; }
}  // namespace keys

// What is on the screen: the 4,000 bytes of cells of the displayed page and the cursor.
struct Frame {
  std::array<uint8_t, kCellBytes> cells{};
  int cursorCol = 1;  // 1-based screen column and row
  int cursorRow = 1;
  bool cursorVisible = true;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Show this frame. Called whenever the program is about to wait for a key.
  virtual void Present(const Frame& frame) = 0;
  // Wait for the next key.
  virtual Key ReadKey() = 0;
  // True when a key can be read without waiting.
  virtual bool KeyWaiting() = 0;
};

}  // namespace qn

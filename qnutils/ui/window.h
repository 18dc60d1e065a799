// The window manager: overlapping text windows on the 80x25 screen.
//
// Each open window keeps a copy of its own cells (its screen block) and the open
// windows form a stack; the whole screen is rebuilt by clearing page 0 and painting
// every window's block from the bottom of the stack up. The rebuild happens behind a
// copy of the old screen shown on page 2, and a new window is drawn behind a copy on
// page 3, so the user never sees a half-drawn screen.
//
// Screens keep their windows as local objects, open them with Init and close them
// with Done in reverse order. A window that is destroyed while still open (a screen
// left by a run-time error unwinding its stack) hands its place on the stack to a
// stand-in the kit owns, so the exit handling still finds it and closes it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace qn {

class WindowKit;

// A screen rectangle, columns and rows from 1, all four edges inclusive.
struct WinRect {
  uint8_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const WinRect&) const = default;
};

// Clamps a rectangle into the screen and puts its corners in order.
WinRect NormaliseRect(int left, int top, int right, int bottom);

// Size in bytes of the screen block for a rectangle: two header words, the cells,
// and eight bytes that are never used.
constexpr int BlockSize(int left, int top, int right, int bottom) {
  return (bottom - top + 1) * (right - left + 1) * 2 + 12;
}

// A plain window: its text area is the whole rectangle.
//
// The nine operations are virtual and declared in the order of the window's table
// of operations (Done, Clear, Draw, Save, Restore, MoveTo, Select, Hide, Show);
// FRAMEWINDOW replaces only Draw. Every call between windows goes through them.
// Fields are public for reading, as they always were; only the kit changes them.
class WINDOW {
 public:
  explicit WINDOW(WindowKit& kit) : kit_(kit) {}
  WINDOW(const WINDOW&) = delete;
  WINDOW& operator=(const WINDOW&) = delete;

  // Opens the window over the screen and makes its text area the console's text
  // window, cleared in the text attribute. When no screen block can be allocated the
  // window stays closed and the previously active window stays in force.
  void Init(int left, int top, int right, int bottom, uint8_t textAttribute);

  virtual void Done();     // close; nothing when not open
  virtual void Clear();    // bring to the front and clear the text area
  virtual void Draw();     // a plain window just clears
  virtual void Save();     // capture attribute, cursor and cells
  virtual void Restore();  // put the cells back and re-establish text window, attribute, cursor
  virtual void MoveTo(int column, int row);  // new top-left corner of the text area
  virtual void Select();   // bring to the top of the stack
  virtual void Hide();
  virtual void Show();
  // Declared after the operations so that they keep their table slots 0..8.
  virtual ~WINDOW();

  WinRect outer;  // the full extent, border included: the cells kept in the block
  WinRect inner;  // the text area
  uint8_t* block = nullptr;
  uint8_t textAttr = 0;
  uint8_t cursorCol = 1, cursorRow = 1;  // relative to the text area
  bool open = false;
  bool hidden = false;
  uint16_t blockSize = 0;
  WINDOW* next = nullptr;  // the window beneath this one on the stack

 protected:
  WindowKit& kit_;

 private:
  friend class FRAMEWINDOW;
  friend class WindowKit;
  void FreeBlock();
  bool AllocateBlock(const WinRect& r);
};

// The frame styles: top-left, horizontal, top-right, vertical, bottom-left,
// bottom-right, and two characters carried in the table but never drawn.
inline constexpr std::array<std::array<uint8_t, 8>, 5> kFrameStyles = {{
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // 0 blank
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9, 0xC2, 0xC3},  // 1 single line
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xCB, 0xCC},  // 2 double line
    {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},  // 3 shaded
    {0xDC, 0xDC, 0xDC, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB},  // 4 block
}};

constexpr std::size_t kTitleCapacity = 80;

// A window with a one-cell border around its text area and a title on the top border.
class FRAMEWINDOW : public WINDOW {
 public:
  using WINDOW::WINDOW;

  // left..bottom give the text area; the border lies one cell outside it, except
  // along an edge of the screen.
  void Init(int left, int top, int right, int bottom, uint8_t frameAttribute, uint8_t titleAttribute,
            uint8_t textAttribute, std::string_view titleText, uint8_t style);

  void Draw() override;  // border and title

  uint8_t frameAttr = 0;
  uint8_t titleAttr = 0;
  std::string title;  // at most kTitleCapacity characters
  uint8_t frameStyle = 0;
};

// The exit handler reaches the kit through this link; the kit cuts it when it is
// destroyed, so a handler that outlives the kit only passes the chain on.
struct ExitLink {
  WindowKit* kit = nullptr;
  std::function<void()> previous;
};

// The window manager's state for one run of the program, and its start-up.
class WindowKit {
 public:
  // Start-up: page addresses, screen cleared in 0x07, WindowExit installed in front of
  // the run-time's exit handling, StatusWindow opened on row 25 with the banner.
  explicit WindowKit(Machine& machine, std::string_view banner = kStartupBanner);
  ~WindowKit();
  WindowKit(const WindowKit&) = delete;
  WindowKit& operator=(const WindowKit&) = delete;

  static constexpr std::string_view kStartupBanner = " QNUTILS - Quenlor 6 Utility System";
  static constexpr uint8_t kCgaModeValue = 0x0D;  // 80x25 text, colour burst off, video on, no blinking

  Machine& m;
  std::array<uint16_t, 4> PageAddress{};  // video segments of pages 0..3
  WINDOW* TopWindow = nullptr;
  WINDOW StatusWindow{*this};
  WINDOW ErrorWindow{*this};

  // Clears the console text window in the current attribute, cursor to its top-left.
  void ClearWindow();
  // Console text window := the whole screen.
  void FullScreen();
  // Selects the displayed video page.
  void SetPage(uint8_t page);
  // Rebuilds the whole screen from the window stack.
  void RedrawAll();
  // The memory behind PageAddress[page].
  uint8_t* PageMemory(int page);

  // The windows on the stack, bottom first (for the kit and for tests).
  std::vector<WINDOW*> Stack() const;

  const std::shared_ptr<ExitLink>& exitLink() const { return exitLink_; }

 private:
  friend class WINDOW;
  friend class FRAMEWINDOW;
  void WriteCgaMode();
  void CopyPage(int from, int to);
  void Push(WINDOW& w);
  void Unlink(WINDOW& w);
  // Called by a window destroyed while open: a stand-in takes its place on the stack.
  void AdoptOrphan(WINDOW& w);

  std::shared_ptr<ExitLink> exitLink_;
  std::vector<std::unique_ptr<WINDOW>> standIns_;
  bool shuttingDown_ = false;
};

}  // namespace qn

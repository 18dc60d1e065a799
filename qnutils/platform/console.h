// The text console: a current text window to which output, cursor positioning and
// clearing are relative and clipped, the current attribute, character output with
// line wrap and scrolling, and keys as DOS reads them.
//
// Character output and cursor positioning act on page 0's memory. Clearing and
// scrolling (clear window, clear to end of line, insert line, delete line, and the
// scroll when output passes the window's last row) act on the page being displayed,
// as the BIOS scroll services do.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/terminal.h"
#include "platform/video.h"

namespace qn {

struct TextWindow {
  uint8_t left = 1, top = 1, right = kScreenCols, bottom = kScreenRows;  // screen coordinates, inclusive
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

class Console {
 public:
  Console(Video& video, Terminal& terminal) : video_(video), terminal_(terminal) {}

  // Current text window. Window() ignores a rectangle that is off the screen or
  // inverted, as the console always did; otherwise it homes the cursor.
  void Window(int left, int top, int right, int bottom);
  const TextWindow& window() const { return window_; }

  // Cursor, relative to the text window (1-based). GotoXY outside the window is ignored.
  void GotoXY(int col, int row);
  int WhereX() const { return col_ - window_.left + 1; }
  int WhereY() const { return row_ - window_.top + 1; }

  uint8_t textAttr = 0x07;

  // Output: BEL is ignored, BS moves left within the row, LF moves down (scrolling
  // at the last row), CR returns to the first column; every other byte is a glyph.
  void Write(char c);
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});
  void WriteNumber(long value);
  // Text that came from a data file (player, empire and vocabulary names): every byte is
  // drawn as its glyph, control bytes too (CR as the note, LF as the inverse circle), so
  // what a player typed can neither move the cursor nor blank what is on screen. Wraps
  // and scrolls as any glyph does.
  void WriteGlyph(char c);
  void WriteGlyphs(std::string_view text);

  void ClrScr();   // clear the text window, cursor to its top-left
  void ClrEol();   // clear from the cursor to the window's right edge
  void InsLine();  // insert an empty row at the cursor row; the bottom row is lost
  void DelLine();  // delete the cursor row; an empty row appears at the bottom

  // Keys: an extended key reads as 0, and its scan code is what the next ReadKey gives.
  // Before waiting, the displayed page is presented on the terminal.
  uint8_t ReadKey();
  bool KeyPressed();

  // The screen as it should be shown now (displayed page and cursor).
  Frame CurrentFrame() const;
  void Present() { terminal_.Present(CurrentFrame()); }

  Video& video() { return video_; }
  Terminal& terminal() { return terminal_; }

 private:
  void PutCell(int col, int row, uint8_t ch);  // into page 0
  void NewLine();
  // Scroll rows top..bottom of the window region [left,right] on the displayed page.
  void ScrollUp(int top, int bottom);
  void ScrollDown(int top, int bottom);
  void FillRow(uint8_t* page, int row, int left, int right);

  Video& video_;
  Terminal& terminal_;
  TextWindow window_{};
  int col_ = 1, row_ = 1;  // absolute screen position
  int pendingScan_ = -1;
};

}  // namespace qn

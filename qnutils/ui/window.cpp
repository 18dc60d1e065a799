#include "ui/window.h"

#include <algorithm>
#include <cstring>

#include "ui/exit_handling.h"

namespace qn {

namespace {

// The screen block: width and height words of the saved image, then its cells.
constexpr int kBlockHeader = 4;

uint16_t GetWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutWord(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The part of a row of `width` cells starting at column `left` that lies on the
// screen, as the index of its first cell and its length (0 when none).
struct Span {
  int first = 0;
  int count = 0;
};
Span OnScreen(int left, int width) {
  const int from = std::max(left, 1);
  const int to = std::min(left + width - 1, kScreenCols);
  if (to < from) return {};
  return {from - left, to - from + 1};
}

bool RowOnScreen(int row) { return row >= 1 && row <= kScreenRows; }

}  // namespace

WinRect NormaliseRect(int left, int top, int right, int bottom) {
  if (left < 1) left = 1;
  if (top < 1) top = 1;
  if (right > kScreenCols) right = kScreenCols;
  if (bottom > kScreenRows) bottom = kScreenRows;
  if (right < 1) right = 1;
  if (bottom < 1) bottom = 1;
  if (left > kScreenCols) left = kScreenCols;
  if (top > kScreenRows) top = kScreenRows;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return WinRect{static_cast<uint8_t>(left), static_cast<uint8_t>(top), static_cast<uint8_t>(right),
                 static_cast<uint8_t>(bottom)};
}

// ---------------------------------------------------------------------------------
// WINDOW

WINDOW::~WINDOW() {
  if (open) kit_.AdoptOrphan(*this);
}

void WINDOW::FreeBlock() {
  kit_.m.heap.FreeMem(block, blockSize);
  block = nullptr;
  blockSize = 0;
}

bool WINDOW::AllocateBlock(const WinRect& r) {
  const int size = BlockSize(r.left, r.top, r.right, r.bottom);
  block = kit_.m.heap.GetMem(static_cast<std::size_t>(size));
  if (!block) {
    blockSize = 0;
    return false;
  }
  blockSize = static_cast<uint16_t>(size);
  PutWord(block, 0);
  PutWord(block + 2, 0);
  return true;
}

void WINDOW::Init(int left, int top, int right, int bottom, uint8_t textAttribute) {
  Console& con = kit_.m.console;
  // Opening a window that is already open would push it twice and lose its block.
  if (open) Done();

  const WinRect r = NormaliseRect(left, top, right, bottom);
  open = false;
  if (kit_.TopWindow) kit_.TopWindow->Save();
  kit_.FullScreen();
  inner = r;
  outer = r;
  cursorCol = 1;
  cursorRow = 1;
  textAttr = textAttribute;
  hidden = false;
  if (!AllocateBlock(r)) {
    if (kit_.TopWindow) kit_.TopWindow->Restore();
    return;
  }

  // Draw behind an unchanging copy of the screen on page 3.
  kit_.CopyPage(0, 3);
  kit_.SetPage(3);
  // With one shared page (monochrome) there is no copy to hide behind: a plain
  // window's Draw would clear the whole visible screen, so keep it to the window.
  if (kit_.PageMemory(3) == kit_.PageMemory(0)) con.Window(r.left, r.top, r.right, r.bottom);
  Draw();
  kit_.SetPage(0);

  kit_.Push(*this);
  con.Window(inner.left, inner.top, inner.right, inner.bottom);
  con.textAttr = textAttr;
  kit_.ClearWindow();
  open = true;
  con.textAttr = textAttr;
  kit_.WriteCgaMode();
}

void WINDOW::Done() {
  if (!open) return;
  if (kit_.TopWindow) kit_.TopWindow->Save();
  kit_.FullScreen();
  open = false;
  inner = WinRect{};
  kit_.Unlink(*this);
  if (!hidden) kit_.RedrawAll();
  FreeBlock();
  kit_.WriteCgaMode();
}

void WINDOW::Clear() {
  Select();
  kit_.m.console.textAttr = textAttr;
  kit_.ClearWindow();
}

void WINDOW::Draw() { Clear(); }

void WINDOW::Save() {
  Console& con = kit_.m.console;
  textAttr = con.textAttr;
  cursorCol = static_cast<uint8_t>(con.WhereX());
  cursorRow = static_cast<uint8_t>(con.WhereY());
  if (!block) return;

  if (GetWord(block) == 0) PutWord(block, static_cast<uint16_t>(outer.right - outer.left + 1));
  if (GetWord(block + 2) == 0) PutWord(block + 2, static_cast<uint16_t>(outer.bottom - outer.top + 1));
  const int width = GetWord(block);
  const int height = GetWord(block + 2);
  if (kBlockHeader + width * height * 2 > blockSize) return;  // never larger than the block

  // A moved window may reach past the screen edge: only cells on the screen are read.
  const uint8_t* page = kit_.PageMemory(0);
  const Span span = OnScreen(outer.left, width);
  for (int i = 0; i < height; ++i) {
    const int row = outer.top + i;
    if (!RowOnScreen(row) || span.count == 0) continue;
    std::memcpy(block + kBlockHeader + (i * width + span.first) * 2,
                page + CellOffset(outer.left + span.first, row), static_cast<std::size_t>(span.count) * 2);
  }
}

void WINDOW::Restore() {
  Console& con = kit_.m.console;
  con.textAttr = textAttr;
  con.Window(inner.left, inner.top, inner.right, inner.bottom);
  con.GotoXY(cursorCol, cursorRow);
  if (!block) return;

  const int width = GetWord(block);
  const int height = GetWord(block + 2);
  if (kBlockHeader + width * height * 2 > blockSize) return;

  uint8_t* page = kit_.PageMemory(0);
  const Span span = OnScreen(outer.left, width);
  for (int i = 0; i < height; ++i) {
    const int row = outer.top + i;
    if (!RowOnScreen(row) || span.count == 0) continue;
    std::memcpy(page + CellOffset(outer.left + span.first, row),
                block + kBlockHeader + (i * width + span.first) * 2, static_cast<std::size_t>(span.count) * 2);
  }
}

void WINDOW::MoveTo(int column, int row) {
  const WinRect at = NormaliseRect(column, row, column, row);
  column = at.left;
  row = at.top;
  if (!open) return;
  if (kit_.TopWindow) kit_.TopWindow->Save();

  const int dx = inner.right - inner.left;
  if (column + dx > kScreenCols) column = kScreenCols - dx;
  inner.right = static_cast<uint8_t>(column + dx);
  const int dy = inner.bottom - inner.top;
  if (row + dy > kScreenRows) row = kScreenRows - dy;
  inner.bottom = static_cast<uint8_t>(row + dy);

  // The border moves with the text area, unclamped: it may now lie in column 0 or 81,
  // row 0 or 26, which Save and Restore leave alone.
  const int shiftX = column - inner.left;
  const int shiftY = row - inner.top;
  outer.left = static_cast<uint8_t>(outer.left + shiftX);
  outer.right = static_cast<uint8_t>(outer.right + shiftX);
  outer.top = static_cast<uint8_t>(outer.top + shiftY);
  outer.bottom = static_cast<uint8_t>(outer.bottom + shiftY);
  inner.left = static_cast<uint8_t>(column);
  inner.top = static_cast<uint8_t>(row);

  if (!hidden) kit_.RedrawAll();
}

void WINDOW::Select() {
  if (!open) return;
  if (kit_.TopWindow) kit_.TopWindow->Save();
  kit_.FullScreen();
  if (kit_.TopWindow != this) {
    kit_.Unlink(*this);
    kit_.Push(*this);
  }
  hidden = false;
  Restore();
  kit_.WriteCgaMode();
}

void WINDOW::Hide() {
  if (!open) return;
  if (kit_.TopWindow) kit_.TopWindow->Save();
  kit_.FullScreen();
  hidden = true;
  if (kit_.TopWindow == this && next) {
    // The window beneath comes to the top; the hidden one goes directly under it.
    WINDOW* below = next;
    next = below->next;
    below->next = this;
    kit_.TopWindow = below;
  }
  kit_.RedrawAll();
  kit_.WriteCgaMode();
}

void WINDOW::Show() {
  if (!open) return;
  if (kit_.TopWindow) kit_.TopWindow->Save();
  kit_.FullScreen();
  hidden = false;
  kit_.RedrawAll();
  kit_.WriteCgaMode();
}

// ---------------------------------------------------------------------------------
// FRAMEWINDOW

void FRAMEWINDOW::Init(int left, int top, int right, int bottom, uint8_t frameAttribute, uint8_t titleAttribute,
                       uint8_t textAttribute, std::string_view titleText, uint8_t style) {
  // Draw runs inside WINDOW::Init and needs these.
  frameStyle = style;
  frameAttr = frameAttribute;
  titleAttr = titleAttribute;
  title.assign(titleText.substr(0, kTitleCapacity));

  WINDOW::Init(left, top, right, bottom, textAttribute);

  outer = WinRect{static_cast<uint8_t>(std::max(inner.left - 1, 1)), static_cast<uint8_t>(std::max(inner.top - 1, 1)),
                  static_cast<uint8_t>(std::min(inner.right + 1, kScreenCols)),
                  static_cast<uint8_t>(std::min(inner.bottom + 1, kScreenRows))};
  if (!block) return;

  // The block was sized for the text area; it must hold the border too.
  FreeBlock();
  if (!AllocateBlock(outer)) {
    kit_.Unlink(*this);
    open = false;
    kit_.RedrawAll();
  }
}

void FRAMEWINDOW::Draw() {
  Console& con = kit_.m.console;
  con.Window(1, 1, kScreenCols, kScreenRows);
  const int l = inner.left, t = inner.top, r = inner.right, b = inner.bottom;
  const int width = r - l + 1;
  const int height = b - t + 1;

  bool leftSide = l > 1, topSide = t > 1, rightSide = r < kScreenCols, bottomSide = b < kScreenRows;
  // A text area in the bottom-right corner would put a border on the last cell of the
  // screen, and writing there scrolls the screen.
  if (l >= kScreenCols && t >= kScreenRows - 1) rightSide = bottomSide = false;

  // A style outside the table draws blank rather than reading past it.
  const auto& chars = frameStyle < kFrameStyles.size() ? kFrameStyles[frameStyle] : kFrameStyles[0];
  const char tl = static_cast<char>(chars[0]), h = static_cast<char>(chars[1]), tr = static_cast<char>(chars[2]),
             v = static_cast<char>(chars[3]), bl = static_cast<char>(chars[4]), br = static_cast<char>(chars[5]);

  con.textAttr = frameAttr;
  if (topSide) {
    con.GotoXY(l, t - 1);
    for (int i = 0; i < width; ++i) con.Write(h);
  }
  if (bottomSide) {
    con.GotoXY(l, b + 1);
    for (int i = 0; i < width; ++i) con.Write(h);
  }
  if (leftSide) {
    for (int i = 0; i < height; ++i) {
      con.GotoXY(l - 1, t + i);
      con.Write(v);
    }
  }
  if (rightSide) {
    for (int i = 0; i < height; ++i) {
      con.GotoXY(r + 1, t + i);
      con.Write(v);
    }
  }
  if (leftSide && topSide) {
    con.GotoXY(l - 1, t - 1);
    con.Write(tl);
  }
  if (topSide && rightSide) {
    con.GotoXY(r + 1, t - 1);
    con.Write(tr);
  }
  if (leftSide && bottomSide) {
    con.GotoXY(l - 1, b + 1);
    con.Write(bl);
  }
  if (rightSide && bottomSide) {
    con.GotoXY(r + 1, b + 1);
    con.Write(br);
  }

  if (topSide) {
    con.textAttr = titleAttr;
    const int length = static_cast<int>(title.size());
    if (length <= width) {
      con.GotoXY((l + r - length + 1) / 2, t - 1);
      con.Write(title);
    } else {
      con.GotoXY(l, t - 1);
      con.Write(std::string_view(title).substr(0, static_cast<std::size_t>(width)));
    }
  }

  con.GotoXY(l, t);
  con.textAttr = textAttr;
  kit_.WriteCgaMode();
}

// ---------------------------------------------------------------------------------
// WindowKit

WindowKit::WindowKit(Machine& machine, std::string_view banner)
    : m(machine), exitLink_(std::make_shared<ExitLink>()) {
  const bool monochrome = m.video.mode() == kMonochromeMode;
  PageAddress = monochrome ? std::array<uint16_t, 4>{0xB000, 0xB000, 0xB000, 0xB000}
                           : std::array<uint16_t, 4>{0xB800, 0xB900, 0xBA00, 0xBB00};
  TopWindow = nullptr;
  m.console.textAttr = 0x07;
  ClearWindow();
  exitLink_->kit = this;
  InstallWindowExit(*this);
  StatusWindow.Init(1, 25, 80, 25, 0x78);
  m.console.Write(banner);
}

WindowKit::~WindowKit() {
  // Whatever is still open is let go without touching the screen: the run is over.
  shuttingDown_ = true;
  exitLink_->kit = nullptr;
  for (WINDOW* w = TopWindow; w;) {
    WINDOW* below = w->next;
    w->FreeBlock();
    w->open = false;
    w->next = nullptr;
    w = below;
  }
  TopWindow = nullptr;
}

uint8_t* WindowKit::PageMemory(int page) {
  // B800h, B900h, BA00h, BB00h are pages 0..3 of colour memory; B000h is the one
  // monochrome page.
  return m.video.Page((PageAddress[static_cast<std::size_t>(page & 3)] >> 8) & 3);
}

void WindowKit::CopyPage(int from, int to) {
  uint8_t* src = PageMemory(from);
  uint8_t* dst = PageMemory(to);
  if (src != dst) std::memcpy(dst, src, kPageBytes);
}

void WindowKit::WriteCgaMode() { m.video.OutPort(kCgaModePort, kCgaModeValue); }

void WindowKit::ClearWindow() {
  m.console.ClrScr();
  WriteCgaMode();
}

void WindowKit::FullScreen() {
  m.console.Window(1, 1, kScreenCols, kScreenRows);
  WriteCgaMode();
}

void WindowKit::SetPage(uint8_t page) { m.video.SetPage(page); }

std::vector<WINDOW*> WindowKit::Stack() const {
  std::vector<WINDOW*> windows;
  for (WINDOW* w = TopWindow; w; w = w->next) windows.push_back(w);
  std::reverse(windows.begin(), windows.end());
  return windows;
}

void WindowKit::RedrawAll() {
  FullScreen();
  CopyPage(0, 2);
  SetPage(2);
  std::memset(PageMemory(0), 0, kPageBytes);
  for (WINDOW* w : Stack()) {
    if (w->open && !w->hidden) w->Restore();
  }
  if (TopWindow) {
    TopWindow->Restore();
    m.console.Window(TopWindow->inner.left, TopWindow->inner.top, TopWindow->inner.right, TopWindow->inner.bottom);
  }
  SetPage(0);
  if (TopWindow) m.console.GotoXY(TopWindow->cursorCol, TopWindow->cursorRow);
  WriteCgaMode();
}

void WindowKit::Push(WINDOW& w) {
  w.next = TopWindow;
  TopWindow = &w;
}

void WindowKit::Unlink(WINDOW& w) {
  if (TopWindow == &w) {
    TopWindow = w.next;
  } else {
    for (WINDOW* above = TopWindow; above; above = above->next) {
      if (above->next == &w) {
        above->next = w.next;
        break;
      }
    }
  }
  w.next = nullptr;
}

void WindowKit::AdoptOrphan(WINDOW& w) {
  if (shuttingDown_) return;
  // Only Draw differs between the window types, and it runs only while opening, so a
  // plain window carries on for any kind of window.
  auto standIn = std::make_unique<WINDOW>(*this);
  WINDOW& s = *standIn;
  s.outer = w.outer;
  s.inner = w.inner;
  s.block = w.block;
  s.blockSize = w.blockSize;
  s.textAttr = w.textAttr;
  s.cursorCol = w.cursorCol;
  s.cursorRow = w.cursorRow;
  s.hidden = w.hidden;
  s.open = true;
  s.next = w.next;
  if (TopWindow == &w) {
    TopWindow = &s;
  } else {
    for (WINDOW* above = TopWindow; above; above = above->next) {
      if (above->next == &w) {
        above->next = &s;
        break;
      }
    }
  }
  w.block = nullptr;
  w.blockSize = 0;
  w.open = false;
  w.next = nullptr;
  standIns_.push_back(std::move(standIn));
}

}  // namespace qn

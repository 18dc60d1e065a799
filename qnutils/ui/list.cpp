#include "ui/list.h"

#include <algorithm>
#include <cstring>

namespace qn {

ListUnit StartListUnit(Machine& machine) {
  machine.random.Randomize(machine.clock());
  // 0..32766: the draw can never give -1, the mark of a list after Done.
  return ListUnit{static_cast<int16_t>(machine.random.Next(32767))};
}

LIST::LIST(Machine& machine, const ListUnit& unit) : con_(machine.console), heap_(machine.heap), unit_(unit) {}

LIST::~LIST() { Done(); }

void LIST::Init() {
  normalAttr_ = 0x07;
  highlightAttr_ = 0x07;
  items_.fill(nullptr);
  remembered_ = 0;
  count_ = 0;
  top_ = 1;
  check_ = unit_.ListCheck;
}

void LIST::SetColors(uint8_t normal, uint8_t highlight) {
  normalAttr_ = normal;
  highlightAttr_ = highlight;
}

void LIST::Add(std::string_view text) {
  if (check_ != unit_.ListCheck) {
    con_.WriteLn("Error in LIST unit.  LIST not initialized.");
    con_.WriteLn("Use LIST.Init; ");
    Halt(0);
  }
  if (count_ >= kMaxItems) return;
  uint8_t* block = heap_.GetMem(kItemBlockBytes);
  if (block == nullptr) return;  // no memory: the menu simply lacks this item
  ++count_;
  items_[count_ - 1] = block;
  const std::size_t length = std::min<std::size_t>(text.size(), kItemCapacity);
  block[0] = static_cast<uint8_t>(length);
  std::memcpy(block + 1, text.data(), length);
}

void LIST::Done() {
  if (check_ != unit_.ListCheck) return;
  for (uint8_t*& item : items_) {
    heap_.FreeMem(item, kItemBlockBytes);
    item = nullptr;
  }
  remembered_ = 0;
  count_ = 0;
  top_ = 0;
  check_ = -1;
}

std::string_view LIST::ItemText(int k) const {
  if (k < 1 || k > kMaxItems || items_[k - 1] == nullptr) return {};
  const uint8_t* block = items_[k - 1];
  return std::string_view(reinterpret_cast<const char*>(block + 1), block[0]);
}

std::string LIST::Item(int k) const { return std::string(ItemText(k)); }

// The cursor is at column 1 of the item's row and the attribute is chosen. A short text
// is padded with the attribute so the bar spans the row; a long one stops one column
// short, so the last column of the menu area never takes item text.
//
// An item is one row of the menu and nothing else: its bytes are drawn as glyphs, so a
// control byte in a player's name can neither draw over another entry nor blank one.
void LIST::DrawItem(int k, int width) {
  const std::string_view text = ItemText(k);
  const auto w = static_cast<std::size_t>(width - 1);
  if (text.size() < w) {
    con_.WriteGlyphs(text);
    con_.ClrEol();
  } else {
    con_.WriteGlyphs(text.substr(0, w));
  }
}

void LIST::RedrawPage(int H, int width) {
  for (int i = 0; i <= H; ++i) {
    con_.GotoXY(1, i + 1);
    con_.textAttr = normalAttr_;
    DrawItem(top_ + i, width);
  }
}

// Brings item n onto the page and draws it in barAttr. A short way off the page is
// covered by scrolling one row per item, which draws only the new row; a jump of more
// than half a page redraws the whole page once.
void LIST::MoveBar(int& n, uint8_t barAttr, int H, int width) {
  if (n < 1) n = 1;
  if (n > count_) n = count_;
  if (top_ < 1) top_ = 1;
  if (top_ > count_) top_ = count_;

  if (n < top_) {
    if (top_ - n > H / 2) {
      top_ = static_cast<int16_t>(n);
      RedrawPage(H, width);
    } else {
      while (top_ != n) {
        --top_;
        con_.GotoXY(1, 1);
        con_.textAttr = normalAttr_;
        con_.InsLine();
        DrawItem(top_, width);
      }
    }
  }
  if (n > top_ + H) {
    int bottom = top_ + H;
    if (n - bottom > H / 2) {
      top_ = static_cast<int16_t>(n - H);
      RedrawPage(H, width);
    } else {
      while (bottom < n) {
        ++bottom;
        con_.GotoXY(1, 1);
        con_.textAttr = normalAttr_;
        con_.DelLine();
        con_.GotoXY(1, H + 1);
        DrawItem(bottom, width);
      }
      top_ = static_cast<int16_t>(bottom - H);
    }
  }
  con_.GotoXY(1, n - top_ + 1);
  con_.textAttr = barAttr;
  DrawItem(n, width);
}

void LIST::Unhighlight(int n, int width) {
  con_.GotoXY(1, n - top_ + 1);
  con_.textAttr = normalAttr_;
  DrawItem(n, width);
}

int16_t LIST::Choose() {
  if (count_ <= 0) {
    remembered_ = 1;
    return 0;
  }
  const int keptX = con_.WhereX();
  const int keptY = con_.WhereY();
  const uint8_t keptAttr = con_.textAttr;

  const int rows = con_.window().height();
  const int width = con_.window().width();
  const int H = rows - 1;  // the page step

  if (remembered_ < 1) remembered_ = 1;
  if (remembered_ > count_) remembered_ = count_;

  // The page in the normal attribute; rows below the last item keep what they hold.
  for (int i = 1; i <= rows; ++i) {
    int n = top_ + i - 1;
    MoveBar(n, normalAttr_, H, width);
    Unhighlight(n, width);
  }

  int n = remembered_;
  MoveBar(n, highlightAttr_, H, width);

  uint8_t key = 0;
  for (;;) {
    key = con_.ReadKey();
    if (key == keys::Enter.code || key == keys::Escape.code) break;
    if (key != 0) continue;  // letters, digits, Tab, Backspace ... do nothing
    int next = n;
    switch (con_.ReadKey()) {
      case keys::Home.scan: next = 1; break;
      case keys::Up.scan: next = n - 1; break;
      case keys::PgUp.scan: next = n - H; break;
      case keys::End.scan: next = count_; break;
      case keys::Down.scan: next = n + 1; break;
      case keys::PgDn.scan: next = n + H; break;
      default: continue;  // other extended keys do nothing
    }
    Unhighlight(n, width);
    n = next;
    MoveBar(n, highlightAttr_, H, width);
  }

  remembered_ = static_cast<int16_t>(n);
  int16_t result = static_cast<int16_t>(n);
  con_.GotoXY(keptX, keptY);
  con_.textAttr = keptAttr;
  if (key == keys::Escape.code) {
    remembered_ = 1;
    result = 0;
  }
  return result;
}

}  // namespace qn

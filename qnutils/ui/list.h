// The list menu: up to 256 one-line items in the current console text window, chosen
// with the cursor keys and Enter. Every menu of the program is one of these.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace qn {

// The list module's own state for the whole run.
struct ListUnit {
  // A per-run number 0..32766 that an initialised LIST carries in its check field. It is
  // never -1, the value Done leaves, so a list after Done never passes for initialised.
  int16_t ListCheck = 0;
};

// Module start-up (before the window manager): seeds the machine's random generator
// from the time of day and draws ListCheck.
ListUnit StartListUnit(Machine& machine);

class LIST {
 public:
  static constexpr int kMaxItems = 256;
  static constexpr int kItemCapacity = 80;
  // A counted string of capacity 80: one length byte and 80 characters.
  static constexpr std::size_t kItemBlockBytes = kItemCapacity + 1;

  // The object starts uninitialised, as a screen's local value does before Init.
  LIST(Machine& machine, const ListUnit& unit);
  // A list still initialised when it goes out of scope (an error unwinding a screen)
  // gives its items back to the heap.
  ~LIST();
  LIST(const LIST&) = delete;
  LIST& operator=(const LIST&) = delete;

  void Init();
  void SetColors(uint8_t normal, uint8_t highlight);
  // Appends an item, cut to 80 characters. On a list that is not initialised it writes
  // the two error lines and ends the program (exit code 0).
  void Add(std::string_view text);
  // Runs the menu in the current text window: the chosen item's number, or 0 for
  // Escape and for an empty list.
  int16_t Choose();
  void Done();

  // For the screens and tests that want to look inside.
  bool initialised() const { return check_ == unit_.ListCheck; }
  int count() const { return count_; }
  int rememberedItem() const { return remembered_; }
  int topItem() const { return top_; }
  std::string Item(int k) const;  // "" when item k is not present

 private:
  std::string_view ItemText(int k) const;
  void DrawItem(int k, int width);
  void RedrawPage(int H, int width);
  void MoveBar(int& n, uint8_t barAttr, int H, int width);
  void Unhighlight(int n, int width);

  Console& con_;
  Heap& heap_;
  const ListUnit& unit_;

  std::array<uint8_t*, kMaxItems> items_{};  // item k is items_[k - 1]
  int16_t check_ = -1;
  int16_t remembered_ = 0;
  int16_t top_ = 1;
  int16_t count_ = 0;
  uint8_t normalAttr_ = 0x07;
  uint8_t highlightAttr_ = 0x07;
};

}  // namespace qn

// PC video: four 4 KB text pages in video memory, the displayed page and the
// CGA mode register. Monochrome (mode 7) has one page that all four addresses share.
#pragma once

#include <array>
#include <cstdint>

namespace qn {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;
constexpr int kPageBytes = 4096;
constexpr int kCellBytes = kScreenCols * kScreenRows * 2;  // 4,000
constexpr uint8_t kMonochromeMode = 7;
constexpr uint16_t kCgaModePort = 0x3D8;

// Byte offset of a cell (1-based column and row) within a page.
constexpr int CellOffset(int col, int row) { return ((row - 1) * kScreenCols + (col - 1)) * 2; }

class Video {
 public:
  explicit Video(uint8_t mode = 3) : mode_(mode) { memory_.fill(0); }

  uint8_t mode() const { return mode_; }
  // The memory of page 0..3. In monochrome mode all four are the same memory.
  uint8_t* Page(int page);
  const uint8_t* Page(int page) const;

  // Select the displayed page (0..3).
  void SetPage(int page) { displayed_ = page & 3; }
  int displayedPage() const { return displayed_; }
  uint8_t* Displayed() { return Page(displayed_); }
  const uint8_t* Displayed() const { return Page(displayed_); }

  // Port output; only the CGA mode register is modelled (blinking off when bit 5 is 0).
  void OutPort(uint16_t port, uint8_t value);
  uint8_t cgaMode() const { return cgaMode_; }
  int cgaWrites() const { return cgaWrites_; }

 private:
  uint8_t mode_;
  int displayed_ = 0;
  uint8_t cgaMode_ = 0x29;  // BIOS default: 80x25 colour text, blinking on
  int cgaWrites_ = 0;
  std::array<uint8_t, 4 * kPageBytes> memory_{};
};

}  // namespace qn

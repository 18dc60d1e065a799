/*
 * Reads a page's cells back as UTF-8 text lines and as hex attribute strings, using the CharAt and
 * AttrAt cell accessors.
 */
#include "platform/snapshot.h"

#include "platform/cp437.h"

namespace qn {

std::string RowText(const uint8_t* page, int row, int left, int right) {
  std::string out;
  for (int c = left; c <= right; ++c) out += Cp437ToUtf8(CharAt(page, c, row));
  return out;
}

std::string PageText(const uint8_t* page) {
  std::string out;
  // Each of the 25 rows takes RowText's default span, columns 1 to 80.
  for (int r = 1; r <= kScreenRows; ++r) out += RowText(page, r) + "\n";
  return out;
}

std::string RowAttrs(const uint8_t* page, int row, int left, int right) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (int c = left; c <= right; ++c) {
    const uint8_t a = AttrAt(page, c, row);
    // Two hex digits per cell, high nibble first: attribute 0x1F gives "1F".
    out += hex[a >> 4];
    out += hex[a & 15];
  }
  return out;
}

}  // namespace qn

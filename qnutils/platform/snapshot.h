// Reading a page back as text and attributes: for tests and for diagnostics.
#pragma once

#include <cstdint>
#include <string>

#include "platform/video.h"

namespace qn {

inline uint8_t CharAt(const uint8_t* page, int col, int row) { return page[CellOffset(col, row)]; }
inline uint8_t AttrAt(const uint8_t* page, int col, int row) { return page[CellOffset(col, row) + 1]; }

// Columns left..right of a row as UTF-8 glyphs (a 0 byte reads as a space).
std::string RowText(const uint8_t* page, int row, int left = 1, int right = kScreenCols);
// The whole page: 25 lines of glyphs, each followed by '\n'.
std::string PageText(const uint8_t* page);
// The attributes of a row as two hex digits per cell, no separators.
std::string RowAttrs(const uint8_t* page, int row, int left = 1, int right = kScreenCols);

}  // namespace qn

#include "dosfs/shown.h"

#include <cstdio>

namespace dosfs {

namespace {

// Length of the printable UTF-8 character that starts `text`, 0 when there is none:
// an ASCII control, DEL, a C1 control (U+0080 to U+009F, which some terminals obey
// as they obey ESC), an overlong or cut-off sequence, a surrogate, or a stray byte.
std::size_t PrintableCharacter(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return (lead >= 0x20 && lead != 0x7F) ? 1 : 0;
  std::size_t size = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < size) return 0;
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  const char32_t smallest[] = {0, 0, 0xA0, 0x800, 0x10000};
  if (code < smallest[size] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return size;
}

}  // namespace

std::string Shown(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    std::size_t size = PrintableCharacter(text);
    if (size > 0) {
      shown.append(text.substr(0, size));
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[0]));
      shown.append(escaped);
      size = 1;
    }
    text.remove_prefix(size);
  }
  return shown;
}

}  // namespace dosfs

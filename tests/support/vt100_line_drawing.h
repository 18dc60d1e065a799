// The glyphs of the VT100 line-drawing set (ESC ( 0), as a terminal shows them: the tests
// that read QNUTILS's ASCII screens back need them, whichever emulator decodes the bytes.
#pragma once

namespace qn {

// 'l' is ┌, 'q' is ─ ...; U+FFFD for characters QNUTILS never sends in that set.
inline char32_t Vt100LineGlyph(char c) {
  switch (c) {
    case 'j': return U'┘';
    case 'k': return U'┐';
    case 'l': return U'┌';
    case 'm': return U'└';
    case 'n': return U'┼';
    case 'q': return U'─';
    case 't': return U'├';
    case 'u': return U'┤';
    case 'v': return U'┴';
    case 'w': return U'┬';
    case 'x': return U'│';
    default: return U'\uFFFD';
  }
}

}  // namespace qn

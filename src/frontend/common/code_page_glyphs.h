#pragma once
// The glyphs of an image's DOS code page, for the faces that draw its bytes: code page 437 is the
// table of glyphs.h, and the others take the letters and signs of 80h to FFh from iconv, with the
// control range's symbols and the blank NUL of the PC, which every code page shares.

#include <array>
#include <cstdint>

#include "image/dos_code_page.h"

namespace lectern::common {

using GlyphTable = std::array<char32_t, 256>;

// Made once for each code page. A page that this system's iconv cannot convert is drawn as code
// page 437, as the PC's own font would draw it.
const GlyphTable& glyphTableOf(DosCodePage page);

}  // namespace lectern::common

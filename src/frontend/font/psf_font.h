#pragma once
// A Linux console font file (PSF version 1 or 2, gzip-compressed or not) and its Unicode table:
// which of the file's glyph bitmaps shows each character.

#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "base/result.h"

namespace lectern::font {

struct PsfFont {
    unsigned width = 0;                           // pixels a row
    unsigned height = 0;                          // rows a glyph
    unsigned bytesPerRow = 0;                     // a row is padded to whole bytes, leftmost pixel in the top bit
    std::vector<uint8_t> bitmaps;                 // the glyphs one after another, row by row
    std::unordered_map<char32_t, size_t> glyphs;  // code point to glyph number, first one wins

    // The rows of the glyph that shows the code point, or nullptr when the table has none.
    const uint8_t* rowsOf(char32_t codePoint) const;
};

// Reads a font with a Unicode table; a file without one, or cut short, is an error naming the fault.
Result<PsfFont> readPsfFont(const std::filesystem::path& path);

}  // namespace lectern::font

#pragma once
// Pictures of a captured screen: a PNG drawn with the code page 437 font in the PC palette's
// colours, ANSI colour text for a terminal, and an HTML <pre> with a span for each run of colour.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "frontend/font/pc_font.h"
#include "frontend/snapshot/captured_screen.h"

namespace lectern::snapshot {

enum class CursorDrawn : bool { no, yes };

// Pixels, one RGB triple each, row by row: 80 cells by 25 of 8 by 16 pixels. The hardware cursor
// is the bottom two rows of its cell in the cell's text colour, as a PC's default cursor is.
struct Pixels {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> rgb;

    common::Rgb at(unsigned x, unsigned y) const;
};
Pixels pixelsOf(const CapturedScreen& screen, const font::PcFont& font, CursorDrawn cursor);

// The pixels as a PNG file's bytes.
Result<std::vector<uint8_t>> pngOf(const Pixels& pixels);

// Text with 24-bit ANSI colours, each row ended by a reset and a line feed. Every cell is the
// UTF-8 character of its glyph; no byte of the screen reaches the terminal as a control code.
std::string ansiTextOf(const CapturedScreen& screen);

// A self-contained <pre> of the 25 rows, each run of one colour a <span>.
std::string htmlOf(const CapturedScreen& screen);

}  // namespace lectern::snapshot

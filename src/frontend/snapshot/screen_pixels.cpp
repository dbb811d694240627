// Drawing a captured screen into pixels with the bitmap font.

#include "frontend/snapshot/screen_picture.h"

namespace lectern::snapshot {
namespace {

// Turns each text cell into a block of 8 by 16 RGB pixels. pixelsOf sizes the buffer once, 640 by
// 400 pixels or 768000 bytes, then walks the cells; drawCell chooses the text or background colour
// for each pixel and put stores it. Neither put nor Pixels::at checks its coordinates, so the
// buffer must have its full size before drawing starts and callers must stay inside the picture.
constexpr unsigned cursorFirstRow = 14;  // the BIOS default cursor: scan lines 14 and 15 of 16

void put(Pixels& pixels, unsigned x, unsigned y, common::Rgb colour) {
    // The top left pixel of the cell at row 1, column 1 is x = 8, y = 16, stored at (16 * 640 + 8)
    // * 3 = 30744.
    size_t offset = (static_cast<size_t>(y) * pixels.width + x) * 3;
    pixels.rgb[offset] = colour.red;
    pixels.rgb[offset + 1] = colour.green;
    pixels.rgb[offset + 2] = colour.blue;
}

void drawCell(Pixels& pixels, const font::PcFont& font, unsigned row, unsigned column, const Cell& cell,
              const CellColours& colours, bool withCursor) {
    constexpr unsigned width = font::PcFont::glyphWidth;
    constexpr unsigned height = font::PcFont::glyphHeight;
    for (unsigned y = 0; y < height; ++y) {
        // A solid row takes the text colour right across, whatever the glyph has there. With both
        // cursor and underline, row 15 is simply solid once.
        bool solidRow = (withCursor && y >= cursorFirstRow) || (colours.underline && y == height - 1);
        for (unsigned x = 0; x < width; ++x) {
            bool lit = solidRow || font.isLit(cell.character, x, y);
            put(pixels, column * width + x, row * height + y, lit ? colours.foreground : colours.background);
        }
    }
}

}  // namespace

common::Rgb Pixels::at(unsigned x, unsigned y) const {
    size_t offset = (static_cast<size_t>(y) * width + x) * 3;
    return common::Rgb{rgb[offset], rgb[offset + 1], rgb[offset + 2]};
}

Pixels pixelsOf(const CapturedScreen& screen, const font::PcFont& font, CursorDrawn cursor) {
    Pixels pixels;
    pixels.width = screenColumns * font::PcFont::glyphWidth;
    pixels.height = screenRows * font::PcFont::glyphHeight;
    pixels.rgb.assign(static_cast<size_t>(pixels.width) * pixels.height * 3, 0);
    for (unsigned row = 0; row < screenRows; ++row)
        for (unsigned column = 0; column < screenColumns; ++column) {
            const Cell& cell = screen.at(row, column);
            bool withCursor = cursor == CursorDrawn::yes && screen.cursorOnScreen() && row == screen.cursorRow &&
                              column == screen.cursorColumn;
            drawCell(pixels, font, row, column, cell, coloursOf(cell.attribute, screen.display, cell.marked),
                     withCursor);
        }
    return pixels;
}

}  // namespace lectern::snapshot

#pragma once
// The PC's text colours on a terminal: which terminal colour numbers and attributes show a cell's
// attribute byte, for every depth of colour a terminal may have. Pure data and arithmetic, so that
// the terminal screen only asks and draws.

#include <array>
#include <cstdint>

#include "frontend/common/display.h"

namespace lectern::common {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// How many colours the terminal shows, as its terminfo entry says.
enum class ColourDepth : uint8_t {
    none,        // no colours: bold and reverse video only
    eight,       // the ANSI colours; the bright ones for text only, through bold
    sixteen,     // the ANSI colours and their bright forms, as the terminal's theme has them
    palette256,  // xterm's 256 colours: the nearest fixed one to each PC colour
    direct,      // 24-bit colour numbers (0xRRGGBB): the PC colours exactly
};

// A cell's look in terminal terms: colour numbers for the depth asked for (meaningless for
// ColourDepth::none) and the attributes to add.
struct CellStyle {
    int foreground = 0;
    int background = 0;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
};

// The sixteen colours of the PC palette, by colour number (blue 1, brown 6, white 15).
Rgb pcColour(uint8_t colourNumber);

// The xterm colour (16 to 255, the fixed part of the palette, never the themed first sixteen) that
// lies nearest to an RGB colour.
int nearestPaletteEntry(Rgb colour);

// The xterm colour number that shows PC colour colourNumber at ColourDepth::palette256. A terminal
// that can redefine its colours can be given the exact PC colour in that entry.
int paletteEntryOf(uint8_t colourNumber);

// The look of an attribute byte. On a colour display the low nibble is the text colour and the high
// nibble the background, whose top bit (the blink bit) shows as a bright background.
CellStyle styleOf(uint8_t attribute, Display display, ColourDepth depth);

}  // namespace lectern::common

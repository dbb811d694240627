// The PC palette and its nearest terminal colours.

#include "frontend/common/palette.h"

#include <cstddef>

#include "base/table_of.h"

namespace lectern::common {
namespace {

// The colour display's palette, with brown's green halved as the colour adapter makes it.
constexpr auto pcPalette = tableOf<Rgb>({
    // red, green, blue
    {0x00, 0x00, 0x00},  // 0 black
    {0x00, 0x00, 0xAA},  // 1 blue
    {0x00, 0xAA, 0x00},  // 2 green
    {0x00, 0xAA, 0xAA},  // 3 cyan
    {0xAA, 0x00, 0x00},  // 4 red
    {0xAA, 0x00, 0xAA},  // 5 magenta
    {0xAA, 0x55, 0x00},  // 6 brown
    {0xAA, 0xAA, 0xAA},  // 7 light grey
    {0x55, 0x55, 0x55},  // 8 dark grey
    {0x55, 0x55, 0xFF},  // 9 light blue
    {0x55, 0xFF, 0x55},  // 10 light green
    {0x55, 0xFF, 0xFF},  // 11 light cyan
    {0xFF, 0x55, 0x55},  // 12 light red
    {0xFF, 0x55, 0xFF},  // 13 light magenta
    {0xFF, 0xFF, 0x55},  // 14 yellow
    {0xFF, 0xFF, 0xFF},  // 15 white
});
static_assert(pcPalette.size() == 16, "sixteen PC colours");

// The ANSI colour number of each PC colour: the PC counts blue, green, red in its bits, ANSI red,
// green, blue; both put the bright forms eight higher.
constexpr auto ansiColourOf = tableOf<int>({0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15});
static_assert(ansiColourOf.size() == 16, "one ANSI colour for every PC colour");

// The levels of xterm's 6x6x6 colour cube.
constexpr auto cubeLevels = tableOf<int>({0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF});
constexpr int cubeStart = 16;
constexpr int greyRampStart = 232;
constexpr int greyRampLength = 24;

constexpr Rgb paletteEntryColour(int entry) {
    if (entry >= greyRampStart) {
        auto level = static_cast<uint8_t>(8 + 10 * (entry - greyRampStart));
        return Rgb{level, level, level};
    }
    int cube = entry - cubeStart;
    return Rgb{static_cast<uint8_t>(cubeLevels[cube / 36]), static_cast<uint8_t>(cubeLevels[cube / 6 % 6]),
               static_cast<uint8_t>(cubeLevels[cube % 6])};
}

constexpr int distance(Rgb first, Rgb second) {
    int red = first.red - second.red;
    int green = first.green - second.green;
    int blue = first.blue - second.blue;
    return red * red + green * green + blue * blue;
}

constexpr int nearestEntry(Rgb colour) {
    int nearest = cubeStart;
    for (int entry = cubeStart; entry < greyRampStart + greyRampLength; ++entry)
        if (distance(paletteEntryColour(entry), colour) < distance(paletteEntryColour(nearest), colour))
            nearest = entry;
    return nearest;
}

// The nearest xterm colour of each PC colour, worked out once by the compiler.
constexpr std::array<int, 16> nearestEntries = [] {
    std::array<int, 16> entries{};
    for (std::size_t colour = 0; colour < entries.size(); ++colour)
        entries[colour] = nearestEntry(pcPalette[colour]);
    return entries;
}();
static_assert(nearestEntries[1] == 19 && nearestEntries[15] == 231, "blue is 0000AFh, white is white");

int directColourOf(Rgb colour) { return colour.red << 16 | colour.green << 8 | colour.blue; }

// The colour number of a PC colour at a depth that has colours.
int terminalColour(uint8_t colourNumber, ColourDepth depth) {
    switch (depth) {
    case ColourDepth::direct:
        return directColourOf(pcColour(colourNumber));
    case ColourDepth::palette256:
        return paletteEntryOf(colourNumber);
    case ColourDepth::sixteen:
        return ansiColourOf[colourNumber & 0x0F];
    case ColourDepth::eight:
    case ColourDepth::none:
        break;
    }
    return ansiColourOf[colourNumber & 0x07];
}

bool isBright(Rgb colour) { return colour.red + colour.green + colour.blue > 0x180; }

CellStyle colourStyle(uint8_t attribute, ColourDepth depth) {
    auto foreground = static_cast<uint8_t>(attribute & 0x0F);
    auto background = static_cast<uint8_t>(attribute >> 4);
    CellStyle style;
    if (depth == ColourDepth::none) {
        // Light on dark stays as it is; dark on light becomes reverse video.
        style.reverse = isBright(pcColour(background)) && !isBright(pcColour(foreground));
        style.bold = (style.reverse ? background : foreground) >= 8;
        return style;
    }
    style.foreground = terminalColour(foreground, depth);
    style.background = terminalColour(background, depth);
    // Eight colours have no bright forms; bold brightens the text at least.
    style.bold = depth == ColourDepth::eight && foreground >= 8;
    return style;
}

// The monochrome display's greys, as PC colour numbers.
constexpr uint8_t greyBlack = 0;
constexpr uint8_t greyNormal = 7;
constexpr uint8_t greyDark = 8;
constexpr uint8_t greyWhite = 15;

// Monochrome attributes: 70h is reverse video, a foreground of 1 underlines, 00h (and 08h, 80h,
// 88h) shows nothing; bit 3 makes the text intense and bit 7, the blink bit, the background.
CellStyle monochromeStyle(uint8_t attribute, ColourDepth depth) {
    bool intense = attribute & 0x08;
    bool brightBackground = attribute & 0x80;
    uint8_t foreground = intense ? greyWhite : greyNormal;
    uint8_t background = brightBackground ? greyDark : greyBlack;
    bool underline = false;
    switch (attribute & 0x77) {
    case 0x00:
        foreground = background;
        break;
    case 0x70:
        foreground = intense ? greyDark : greyBlack;
        background = brightBackground ? greyWhite : greyNormal;
        break;
    default:
        underline = (attribute & 0x07) == 0x01;
        break;
    }
    CellStyle style = colourStyle(static_cast<uint8_t>(background << 4 | foreground), depth);
    style.underline = underline;
    return style;
}

}  // namespace

Rgb pcColour(uint8_t colourNumber) { return pcPalette[colourNumber & 0x0F]; }

int nearestPaletteEntry(Rgb colour) { return nearestEntry(colour); }

int paletteEntryOf(uint8_t colourNumber) { return nearestEntries[colourNumber & 0x0F]; }

CellStyle styleOf(uint8_t attribute, Display display, ColourDepth depth) {
    return display == Display::monochrome ? monochromeStyle(attribute, depth) : colourStyle(attribute, depth);
}

}  // namespace lectern::common

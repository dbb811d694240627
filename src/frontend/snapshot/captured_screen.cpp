// Cell colours from the terminal palette's styles at full colour depth, where a colour number is
// the colour itself (0xRRGGBB).

#include "frontend/snapshot/captured_screen.h"

#include <utility>

#include "frontend/common/found_text.h"

namespace lectern::snapshot {
namespace {

common::Rgb rgbOf(int direct) {
    return common::Rgb{static_cast<uint8_t>(direct >> 16), static_cast<uint8_t>(direct >> 8),
                       static_cast<uint8_t>(direct)};
}

}  // namespace

CellColours coloursOf(uint8_t attribute, common::Display display, bool marked) {
    common::CellStyle style = common::styleOf(attribute, display, common::ColourDepth::direct);
    if (marked)
        style = common::markedStyleOf(style);
    CellColours colours{rgbOf(style.foreground), rgbOf(style.background), style.underline};
    if (style.reverse)
        std::swap(colours.foreground, colours.background);
    return colours;
}

}  // namespace lectern::snapshot

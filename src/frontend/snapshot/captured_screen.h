#pragma once
// The 80x25 text screen of the emulated PC as a run left it: every cell's character and attribute,
// the hardware cursor, and the kind of display, so that a picture can be drawn of it without the
// machine; with the found-text mark (frontend/common/found_text.h) that the face lays over it when
// the run ends just after a search.

#include <array>
#include <cstdint>

#include "frontend/common/palette.h"
#include "image/dos_code_page.h"
#include "shared/viewer_facts.h"

namespace lectern::snapshot {

constexpr unsigned screenRows = screenHeight;
constexpr unsigned screenColumns = screenWidth;

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
    bool marked = false;  // found text, drawn in reverse video
};

struct CapturedScreen {
    std::array<Cell, screenRows * screenColumns> cells{};
    common::Display display = common::Display::colour;
    DosCodePage codePage = DosCodePage::cp437;  // what the characters are
    unsigned cursorRow = 0;
    unsigned cursorColumn = 0;

    const Cell& at(unsigned row, unsigned column) const { return cells[row * screenColumns + column]; }
    Cell& at(unsigned row, unsigned column) { return cells[row * screenColumns + column]; }
    bool cursorOnScreen() const { return cursorRow < screenRows && cursorColumn < screenColumns; }
};

// The colours a cell is drawn in, exactly the PC palette's: the text, the background, and whether
// a monochrome display underlines it. The blink bit shows as a bright background, as on a PC whose
// BIOS has blinking switched off. A marked cell has its colours swapped.
struct CellColours {
    common::Rgb foreground;
    common::Rgb background;
    bool underline = false;
};

CellColours coloursOf(uint8_t attribute, common::Display display, bool marked);

}  // namespace lectern::snapshot

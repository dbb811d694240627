#pragma once
// The fewest bytes that bring the terminal from the screen it shows to the PC's next one, written
// straight to the terminal with the capabilities of its description (ncurses sets the terminal up,
// reads the description and puts everything back at the end; it draws only the size notice).
//
// It keeps what the terminal shows, cell by cell, and sends only what differs: within a row, from
// the first changed cell to the last, jumping over unchanged runs longer than a move; a row's
// trailing blanks by one erase to the end of the line; a screen moved by one row by one scroll of
// the window's rows. An erase leaves the current background colour on a terminal that erases so
// (back colour erase) and the terminal's own colours elsewhere, where erasing is then used only for
// cells that need no colour of ours, which no PC cell is.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "console/services.h"
#include "frontend/common/palette.h"
#include "platform/pc/machine.h"

namespace lectern::terminal {

using common::CellStyle;
using common::ColourDepth;
using common::Display;

class TerminalPainter {
public:
    // Reads the terminal's capabilities; ncurses must have set the terminal up.
    void start(ColourDepth depth);

    // Brings the terminal's top-left 80x25 cells to `cells` (character and attribute bytes, as in
    // video memory), with the cursor at `cursor` and shown, or hidden when there is none.
    void paint(const uint8_t* cells, Display display, std::optional<CursorPosition> cursor);

    // What the terminal shows is not known any more (it was cleared, resized, handed to a command):
    // the next paint starts by clearing it.
    void forget();
    // Before ncurses writes to the terminal again: the attributes and the cursor as ncurses left
    // them.
    void handBack();
    // Whether output was given up: the terminal stopped reading and a signal asked the session to
    // end. Nothing is written after that.
    bool abandoned() const { return abandoned_; }

private:
    // A cell as the terminal shows it: character | attribute << 8, or one of the values below.
    using Cell = uint32_t;
    static constexpr Cell unknownCell = 0x10000;
    static constexpr Cell defaultBlank = 0x10001;  // erased to the terminal's own colours

    static Cell cellOf(const uint8_t* cells, int index) {
        return cells[2 * index] | static_cast<Cell>(cells[2 * index + 1]) << 8;
    }
    bool isBlank(Cell cell) const { return (cell & 0xFF) == ' ' || (cell & 0xFF) == 0; }
    // Whether an erase can leave this blank cell: the terminal erases in the current background and
    // the cell's look is no more than its colours.
    bool erasable(Cell cell) const;
    Cell erasedCell() const;

    void clearScreen(const uint8_t* cells);
    bool scrollIfMoved(const uint8_t* cells);
    void scrollWindow(bool towardsTheEnd, const uint8_t* cells);
    void paintRow(const uint8_t* cells, int row);
    void writeCell(Cell cell, int row, int column);
    void moveTo(int row, int column);
    void setAttribute(uint8_t attribute);
    void resetAttributes();
    void showCursor(bool shown);
    void flush();
    const CellStyle& styleOf(uint8_t attribute);
    // A capability with its parameters filled in, worked out once for each set of them.
    const std::string& formatted(const std::string& capability, int first, int second = 0);

    // Capabilities.
    std::string cursorAddress_, columnAddress_, rowAddress_, clearScreen_, clearToEnd_, scrollRegion_,
        scrollForward_, scrollReverse_, attributesOff_, bold_, underline_, reverse_, foreground_, background_,
        cursorInvisible_, cursorNormal_;
    bool erasesInBackground_ = false;
    bool lastCellIsSafe_ = true;  // writing the bottom-right cell does not scroll the screen
    ColourDepth depth_ = ColourDepth::none;

    Display display_ = Display::colour;
    std::array<std::optional<CellStyle>, 256> styles_{};
    std::array<Cell, pc::screenCells> shown_{};
    bool known_ = false;
    std::optional<uint8_t> attribute_;        // the attribute the terminal draws in; none: its own colours
    std::optional<CursorPosition> position_;  // none: not known
    std::optional<bool> cursorShown_;
    std::map<std::tuple<const std::string*, int, int>, std::string> formatted_;
    std::string out_;
    bool abandoned_ = false;
};

}  // namespace lectern::terminal

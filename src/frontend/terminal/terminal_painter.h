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
// cells that need no colour of ours, which no PC cell is. Beside a centred screen the terminal keeps
// its own colours, so erases that would reach there use them too.
//
// What the terminal holds between screens is kept while it holds: the scroll region stays set for
// the next one-line move, the colours stay set, and the rows outside the scroll region that the
// colours already set can draw are drawn before a scroll, so that a move switches colours once.
//
// The screen goes where a ScreenPlacement puts it: all of it, centred, or a part of it.

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "console/services.h"
#include "frontend/common/code_page_glyphs.h"
#include "frontend/common/palette.h"
#include "frontend/terminal/screen_placement.h"
#include "platform/pc/machine.h"

namespace lectern::terminal {

using common::CellStyle;
using common::ColourDepth;
using common::Display;

// Cells the host marks over what the program drew (found text): drawn in reverse video.
using MarkedCells = std::bitset<pc::screenCells>;

class TerminalPainter {
public:
    TerminalPainter();

    // Reads the terminal's capabilities; ncurses must have set the terminal up.
    void start(ColourDepth depth);

    // The glyphs the bytes are drawn as: those of code page 437 unless the image says another.
    void setGlyphs(const common::GlyphTable& glyphs);

    // Where the screen goes from the next paint on; a new placement is drawn afresh.
    void place(const ScreenPlacement& placement);

    // Brings the terminal's cells to `cells` (character and attribute bytes, as in video memory)
    // with the marked cells in reverse video, with the cursor at `cursor` and shown, or hidden when
    // there is none or it lies outside the part shown.
    void paint(const uint8_t* cells, const MarkedCells& marked, Display display, std::optional<CursorPosition> cursor);

    // The terminal's title, where its description says how to set one; the text is shown as given
    // (the caller keeps control characters out). Empty: the title is given back.
    void setTitle(const std::string& text);

    // What the terminal shows is not known any more (it was cleared, resized, handed to a command):
    // the next paint starts by clearing it.
    void forget();
    // Before ncurses writes to the terminal again: the attributes, the scroll region and the cursor
    // as ncurses left them.
    void handBack();
    // Whether output was given up: the terminal stopped reading and a signal asked the session to
    // end. Nothing is written after that.
    bool abandoned() const { return abandoned_; }

private:
    // How a cell looks: its attribute, and whether the host marks it.
    using StyleKey = uint16_t;
    static constexpr StyleKey markedStyle = 0x100;
    // A cell as the terminal shows it: character | style << 8, or one of the values below.
    using Cell = uint32_t;
    static constexpr Cell unknownCell = 0x100000;
    static constexpr Cell defaultBlank = 0x100001;  // erased to the terminal's own colours

    // A one-row scroll of the window rows the terminal shows, first to last (screen rows).
    struct Scroll {
        int first = 0;
        int last = 0;
        bool towardsTheEnd = true;
    };

    Cell cellOf(int index) const {
        StyleKey style = static_cast<StyleKey>(cells_[2 * index + 1] | (marked_->test(index) ? markedStyle : 0));
        return cells_[2 * index] | static_cast<Cell>(style) << 8;
    }
    static StyleKey styleKeyOf(Cell cell) { return static_cast<StyleKey>(cell >> 8); }
    bool isBlank(Cell cell) const { return (cell & 0xFF) == ' ' || (cell & 0xFF) == 0; }
    // Whether an erase can leave this blank cell: the terminal erases in the current background and
    // the cell's look is no more than its colours.
    bool erasable(Cell cell) const;
    Cell erasedCell() const;
    int terminalRow(int row) const { return row - placement_.firstRow + placement_.top; }
    int terminalColumn(int column) const { return column - placement_.firstColumn + placement_.left; }
    int lastShownRow() const { return placement_.firstRow + placement_.rows - 1; }
    int lastShownColumn() const { return placement_.firstColumn + placement_.columns - 1; }
    bool rowChanged(int row) const;
    std::optional<StyleKey> firstChangedStyle(int row) const;

    void clearScreen();
    std::optional<Scroll> plannedScroll() const;
    void paintRowsBeforeScroll(const Scroll& scroll);
    void scrollWindow(const Scroll& scroll);
    void setScrollRegion(int top, int bottom);
    int firstWrittenColumn(int row) const;
    void paintRow(int row);
    void writeCell(Cell cell, int row, int column);
    void moveTo(int row, int column);
    void moveToTerminal(int row, int column);
    bool lineFeedMovesFrom(int row) const;
    bool lineUpMovesFrom(int row) const;
    bool lineDownMovesFrom(int row) const;
    std::optional<std::string> across(int fromColumn, int toColumn) const;
    void setStyle(StyleKey style);
    void resetAttributes();
    void showCursor(bool shown);
    void flush();
    const CellStyle& styleOf(StyleKey style);
    // A capability with its parameters filled in, worked out once for each set of them.
    const std::string& formatted(const std::string& capability, int first, int second = 0);

    // Capabilities.
    std::string cursorAddress_, columnAddress_, rowAddress_, clearScreen_, clearToEnd_, scrollRegion_, scrollForward_,
        scrollReverse_, attributesOff_, bold_, underline_, reverse_, foreground_, background_, cursorInvisible_,
        cursorNormal_, cursorUp_, cursorDown_, cursorLeft_, titleStart_, titleEnd_, titleOff_;
    bool erasesInBackground_ = false;
    bool lastCellIsSafe_ = true;   // writing the bottom-right cell does not scroll the screen
    bool lineFeedReturns_ = true;  // the terminal driver sends a line feed as CR LF
    bool titlePushed_ = false;     // the title was saved on the terminal's title stack
    ColourDepth depth_ = ColourDepth::none;

    ScreenPlacement placement_;
    Display display_ = Display::colour;
    const uint8_t* cells_ = nullptr;
    const MarkedCells* marked_ = nullptr;
    std::array<std::string, 256> glyphTexts_;  // the UTF-8 text of each glyph
    std::array<std::optional<CellStyle>, 512> styles_{};
    std::array<Cell, pc::screenCells> shown_{};
    bool known_ = false;
    std::optional<StyleKey> style_;  // the style the terminal draws in; none: its own colours
    // A place on the terminal, which may be larger than any PC screen.
    struct Place {
        int row = 0;
        int column = 0;
    };
    std::optional<Place> position_;              // where the terminal's cursor is; none: not known
    std::optional<std::pair<int, int>> region_;  // the scroll region set, terminal rows; none: not known
    std::optional<bool> cursorShown_;
    std::string title_;
    std::map<std::tuple<const std::string*, int, int>, std::string> formatted_;
    std::string out_;
    bool abandoned_ = false;
};

}  // namespace lectern::terminal

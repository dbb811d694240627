// The screen's placement on the terminal.

#include "frontend/terminal/screen_placement.h"

#include <algorithm>

#include "platform/pc/machine.h"

namespace lectern::terminal {
namespace {

// The rows of the screen without its header: the window and the footer.
constexpr int rowsBelowTheHeader = pc::screenRows - 1;

// One side of the placement: the screen's extent along it on a terminal's extent, with the pan.
struct Span {
    int first = 0;  // the first screen cell shown
    int count = 0;  // how many are shown
    int start = 0;  // where on the terminal
};

// With room to spare the screen is centred, an odd cell going after it: 25 rows on 30 start at 2.
// Otherwise the pan is held inside the screen: 80 columns on 50 with a pan of 60 show from column
// 30.
Span centredOrPanned(int screenExtent, int terminalExtent, int pan) {
    if (terminalExtent >= screenExtent)
        return Span{0, screenExtent, (terminalExtent - screenExtent) / 2};
    return Span{std::clamp(pan, 0, screenExtent - terminalExtent), terminalExtent, 0};
}

}  // namespace

bool ScreenPlacement::operator==(const ScreenPlacement& other) const {
    return firstRow == other.firstRow && firstColumn == other.firstColumn && rows == other.rows &&
           columns == other.columns && top == other.top && left == other.left && terminalRows == other.terminalRows &&
           terminalColumns == other.terminalColumns;
}

std::optional<ScreenPlacement> placementFor(int terminalColumns, int terminalRows, PanPosition pan) {
    if (terminalColumns < smallestTerminalColumns || terminalRows < smallestTerminalRows)
        return std::nullopt;
    ScreenPlacement placement;
    placement.terminalRows = terminalRows;
    placement.terminalColumns = terminalColumns;
    Span across = centredOrPanned(pc::screenColumns, terminalColumns, pan.column);
    placement.firstColumn = across.first;
    placement.columns = across.count;
    placement.left = across.start;
    // Exactly 24 rows ignore the row pan, so the header stays hidden and the footer visible. Fewer
    // rows pan over the whole screen, header included.
    if (terminalRows == rowsBelowTheHeader) {
        placement.firstRow = 1;
        placement.rows = rowsBelowTheHeader;
    } else {
        Span down = centredOrPanned(pc::screenRows, terminalRows, pan.row);
        placement.firstRow = down.first;
        placement.rows = down.count;
        placement.top = down.start;
    }
    return placement;
}

// Rows and columns move independently, and a cell in view moves neither. With rows 5 to 14 shown,
// a cell on row 20 gives 20 - 10 + 1 = 11, which makes it the last row shown.
PanPosition panShowing(const ScreenPlacement& placement, CursorPosition cell) {
    PanPosition pan{placement.firstRow, placement.firstColumn};
    if (cell.row < placement.firstRow)
        pan.row = cell.row;
    else if (cell.row >= placement.firstRow + placement.rows)
        pan.row = cell.row - placement.rows + 1;
    if (cell.column < placement.firstColumn)
        pan.column = cell.column;
    else if (cell.column >= placement.firstColumn + placement.columns)
        pan.column = cell.column - placement.columns + 1;
    return pan;
}

// Steps from the position really shown, not from the pan last asked for, so no steps pile up
// beyond an edge. From row 12 with 10 rows shown, a step down gives 17, held to 15.
PanPosition panMoved(const ScreenPlacement& placement, int rowStep, int columnStep) {
    PanPosition pan;
    pan.row = std::clamp(placement.firstRow + rowStep * panRows, 0, std::max(0, pc::screenRows - placement.rows));
    pan.column = std::clamp(placement.firstColumn + columnStep * panColumns, 0,
                            std::max(0, pc::screenColumns - placement.columns));
    return pan;
}

}  // namespace lectern::terminal

#pragma once
// Where the PC's 80x25 screen goes on a terminal of any size. A terminal of at least 80x25 shows all
// of it, centred. One of 80 columns and 24 rows (the size most terminals and ssh sessions open at)
// shows every row but the header bar, whose title the terminal's own title can carry. A smaller one
// shows a part of the screen, a window onto it that the reader moves and that follows the cursor
// where the reader types. Pure arithmetic, so that the terminal screen only asks and draws.

#include <cstdint>
#include <optional>

#include "console/services.h"

namespace lectern::terminal {

// The smallest terminal that shows any of the screen; below it the reader is told the size is too
// small (and which keys still work).
constexpr int smallestTerminalColumns = 20;
constexpr int smallestTerminalRows = 3;

// How far the window onto the screen moves for one key, across and down.
constexpr int panColumns = 20;
constexpr int panRows = 5;

struct ScreenPlacement {
    int firstRow = 0;     // the first row of the PC screen shown
    int firstColumn = 0;  // and its first column
    int rows = 25;        // how many rows and columns of the PC screen are shown
    int columns = 80;
    int top = 0;  // the terminal's row and column where that first cell shows
    int left = 0;
    int terminalRows = 25;
    int terminalColumns = 80;

    bool showsCell(int row, int column) const {
        return row >= firstRow && row < firstRow + rows && column >= firstColumn && column < firstColumn + columns;
    }
    // The header bar is out of sight for good: the terminal's title stands in for it.
    bool headerDropped() const { return terminalRows < 25; }
    // Part of the screen cannot be seen without moving the window onto it.
    bool pans() const { return columns < 80 || terminalRows < 24; }
    // Columns of the terminal beside the screen, which the screen's colours must not reach.
    bool hasSideMargins() const { return columns < terminalColumns; }
    bool hasMargins() const { return hasSideMargins() || rows < terminalRows; }
    bool operator==(const ScreenPlacement& other) const;
    bool operator!=(const ScreenPlacement& other) const { return !(*this == other); }
};

// Where the window onto the screen stands when the terminal is smaller than it: its top-left cell.
struct PanPosition {
    int row = 0;
    int column = 0;
};

// The placement on a terminal of the size, with the window at `pan` (kept inside the screen); none
// when the terminal is too small to show anything.
std::optional<ScreenPlacement> placementFor(int terminalColumns, int terminalRows, PanPosition pan);

// The window's position moved from the placement's so that the cell shows, by as little as it takes.
PanPosition panShowing(const ScreenPlacement& placement, CursorPosition cell);

// The window's position moved from the placement's by whole steps in a direction (rows and columns of -1, 0 or 1).
PanPosition panMoved(const ScreenPlacement& placement, int rowStep, int columnStep);

}  // namespace lectern::terminal

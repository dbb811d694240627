// Where the screen goes on terminals of every size, and how the window onto it moves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/terminal/screen_placement.h"

namespace lectern::terminal {
namespace {

struct PlacementCase {
    int columns;
    int rows;
    PanPosition pan;
    // firstRow, firstColumn, rows, columns shown; top, left on the terminal
    std::vector<int> expected;
};

TEST(ScreenPlacementTest, centresFitsOrPansTheScreen) {
    const std::vector<PlacementCase> cases = {
        {80, 25, {}, {0, 0, 25, 80, 0, 0}},       {120, 40, {}, {0, 0, 25, 80, 7, 20}},
        {81, 26, {}, {0, 0, 25, 80, 0, 0}},      // a spare row or column stays at the far side
        {80, 24, {3, 3}, {1, 0, 24, 80, 0, 0}},  // the header gives way; nothing to pan
        {100, 24, {}, {1, 0, 24, 80, 0, 10}},     {60, 20, {}, {0, 0, 20, 60, 0, 0}},
        {60, 20, {5, 20}, {5, 20, 20, 60, 0, 0}}, {60, 20, {50, 50}, {5, 20, 20, 60, 0, 0}},  // kept inside the screen
        {60, 30, {9, -4}, {0, 0, 25, 60, 2, 0}},  {20, 3, {}, {0, 0, 3, 20, 0, 0}},
    };
    for (const PlacementCase& entry : cases) {
        SCOPED_TRACE(std::to_string(entry.columns) + "x" + std::to_string(entry.rows));
        std::optional<ScreenPlacement> placement = placementFor(entry.columns, entry.rows, entry.pan);
        ASSERT_TRUE(placement);
        EXPECT_EQ((std::vector<int>{placement->firstRow, placement->firstColumn, placement->rows, placement->columns,
                                    placement->top, placement->left}),
                  entry.expected);
    }
    EXPECT_FALSE(placementFor(19, 25, {}));
    EXPECT_FALSE(placementFor(80, 2, {}));
}

TEST(ScreenPlacementTest, movesTheWindowByStepsAndToTheCursor) {
    ScreenPlacement placement = *placementFor(60, 20, {});
    PanPosition right = panMoved(placement, 0, 1);
    EXPECT_EQ(right.column, 20) << "a step of 20 is clamped at the screen's right edge";
    EXPECT_EQ(right.row, 0);
    PanPosition down = panMoved(*placementFor(60, 20, right), 1, 0);
    EXPECT_EQ(down.row, 5);
    EXPECT_EQ(down.column, 20);
    PanPosition back = panMoved(*placementFor(60, 20, down), -1, -1);
    EXPECT_EQ(back.row, 0);
    EXPECT_EQ(back.column, 0);

    // A cursor in the prompt on the footer's row, far right: the window moves just enough to show it.
    PanPosition shown = panShowing(placement, CursorPosition{24, 70});
    EXPECT_EQ(shown.row, 5);
    EXPECT_EQ(shown.column, 11);
    EXPECT_TRUE(placementFor(60, 20, shown)->showsCell(24, 70));
}

}  // namespace
}  // namespace lectern::terminal

// Viewport navigation: the page and line moves with the last-page clamp, sideways scrolling, and
// one-line moves that scroll through the BIOS and draw a single row.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/case_name.h"
#include "support/scenario.h"

namespace lectern::testing {
namespace {

// The text takes rows 1 to 23, so End and PgDn stop at lines - 23, and never below 0: 291 lines
// give 268, 24 give 1, and 23 or fewer give 0.
struct MoveCase {
    int lines;         // text lines of the document
    const char* keys;  // key names separated by blanks; "N281" types a go-to-line
    // Counted from 0, while a typed line number counts from 1: N281 puts 280 here.
    int topLine;
    // In columns. Right adds 20 and stops at 1020, so the 51st press is the last that counts. Home
    // and End bring it back to 0; PgDn and Down keep it.
    int columnOffset;
};

class Move : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Move, LeavesTheViewportAt) {
    Scenario scenario;
    scenario.document = numberedLines(GetParam().lines);
    scenario.keys = scriptOf(GetParam().keys);
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, GetParam().topLine);
    EXPECT_EQ(run.record().columnOffset, GetParam().columnOffset);
}

// A go-to-line may put the top beyond the last page's start, and the keys then differ: from 280 in
// 291 lines Down stays, Up goes to 279, and PgDn and End go back to 268. The same keys recur with
// other line counts, so the count is part of the test name to keep it unique.
INSTANTIATE_TEST_SUITE_P(
    Keys, Move,
    ::testing::Values(
        MoveCase{291, "End", 268, 0}, MoveCase{291, "N261 PgDn", 268, 0}, MoveCase{291, "PgDn PgUp", 0, 0},
        MoveCase{291, "N11 PgUp", 0, 0}, MoveCase{20, "End", 0, 0}, MoveCase{20, "PgDn", 0, 0},
        MoveCase{20, "Down", 0, 0}, MoveCase{21, "End", 0, 0}, MoveCase{21, "PgDn", 0, 0}, MoveCase{22, "End", 0, 0},
        MoveCase{22, "PgDn", 0, 0}, MoveCase{22, "Down", 0, 0}, MoveCase{23, "End", 0, 0}, MoveCase{23, "PgDn", 0, 0},
        MoveCase{23, "Down End PgDn", 0, 0}, MoveCase{24, "Down Down", 1, 0}, MoveCase{291, "N281 Down", 280, 0},
        MoveCase{291, "N281 Up", 279, 0}, MoveCase{291, "N281 PgDn", 268, 0}, MoveCase{291, "N281 End", 268, 0},
        MoveCase{291, "End Down", 268, 0}, MoveCase{5, "Right*51", 0, 1020}, MoveCase{5, "Right*52", 0, 1020},
        MoveCase{5, "Right*51 Left", 0, 1000}, MoveCase{5, "Left", 0, 0}, MoveCase{291, "Right Right End", 268, 0},
        MoveCase{291, "Right PgDn Down Home", 0, 0}, MoveCase{291, "Right PgDn Down", 24, 20}),
    [](const auto& info) { return "Lines" + std::to_string(info.param.lines) + "_" + caseName(info.param.keys); });

TEST(Navigation, EndShowsTheLastPageWithRowInTheFooter) {
    Scenario scenario;
    scenario.document = numberedLines(291);
    scenario.keys.press("End");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.row(1).substr(0, 8), "Line 269");
    EXPECT_EQ(run.row(23).substr(0, 8), "Line 291");
    EXPECT_EQ(run.row(24).substr(63, 8), "Row=0269");
}

// Down is the move under test. Up supplies the second key read that closes the measured span, and
// brings back the first page for the row checks at the end.
TEST(Navigation, OneLineMoveScrollsTheWindowAndDrawsOneRow) {
    Scenario scenario;
    scenario.document = numberedLines(100);
    scenario.keys.press("Down").press("Up");
    ScenarioRun run = runScenario(scenario);
    const auto& trace = run.machine().trace();
    // Between the two key reads: one BIOS scroll of rows 1 to 23, one row of cells, the footer.
    auto firstKey =
        std::find_if(trace.begin(), trace.end(), [](const std::string& c) { return c.rfind("16.00", 0) == 0; });
    auto secondKey =
        std::find_if(firstKey + 1, trace.end(), [](const std::string& c) { return c.rfind("16.00", 0) == 0; });
    // Without a second key read the counts below would run on to the end of the trace.
    ASSERT_NE(secondKey, trace.end());
    size_t scrolls = std::count_if(firstKey, secondKey, [](const std::string& c) { return c.rfind("10.06", 0) == 0; });
    size_t writes = std::count_if(firstKey, secondKey, [](const std::string& c) { return c.rfind("10.09", 0) == 0; });
    size_t clears = std::count_if(firstKey, secondKey, [](const std::string& c) { return c.rfind("10.07", 0) == 0; });
    EXPECT_EQ(scrolls, 1u);
    EXPECT_EQ(clears, 0u);
    // One call a cell: 7 for the new row's text and 80 for the footer, 87 in all. The rest of the
    // new row needs no writes, since the scroll left it blank.
    EXPECT_EQ(writes, std::string("Line 24").size() + 80);  // the new row and the footer
    EXPECT_EQ(run.row(1).substr(0, 7), "Line 1 ");
    EXPECT_EQ(run.row(23).substr(0, 8), "Line 23 ");
}

TEST(Navigation, OneLineMoveDrawsTheNewRowFromTheColumnOffset) {
    Scenario scenario;
    std::string document;
    for (int line = 0; line < 40; ++line)
        document += line == 23 ? "short\n" : std::string(20, '-') + "row " + std::to_string(line) + "\n";
    scenario.document = document;
    scenario.keys.press("Right").press("Down");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.row(22).substr(0, 6), "row 22");
    EXPECT_EQ(run.row(23), std::string(80, ' '));  // the short line lies within the offset
}

TEST(Navigation, EndKeepsTheColourAndHomeAppliesTheLeadingOneAgain) {
    Scenario scenario;
    // These are 42 lines, so End puts the top at 19 and the last line on row 23, where its code
    // sets 4F after the rows above are drawn.
    scenario.document = "~1Efirst\n" + numberedLines(40) + "~4Flast\n";
    scenario.keys.press("End");
    ScenarioRun end = runScenario(scenario);
    EXPECT_EQ(end.machine().cellAttribute(1, 0), 0x1E);  // drawn before the last line set 4F
    // The keys are added to those of the first run, so this run plays End, End, Home, and 4F is in
    // force when Home comes.
    scenario.keys.press("End").press("Home");
    ScenarioRun home = runScenario(scenario);
    EXPECT_EQ(home.machine().cellAttribute(1, 0), 0x1E);
    EXPECT_EQ(home.machine().cellAttribute(2, 0), 0x1E);
}

}  // namespace
}  // namespace lectern::testing

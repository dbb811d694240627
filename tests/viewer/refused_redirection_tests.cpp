// The view after a redirection the viewer refuses: a repeat that is stopped, a move at its limit, and
// every command refused after a stop in the same pass. The window, the footer and the record must
// agree on the view, so that the next move starts from what the reader sees.

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "support/scenario.h"

namespace lectern::testing {
namespace {

// A filler line that still shows after a sideways step: 20 bytes of it are skipped, the rest names
// the line.
const std::string longFiller = "filler text, twenty:";

struct RefusalCase {
    const char* name;
    std::string document;
    const char* keys;  // before the refusal; blank-separated names
    int topLine;
    int columnOffset;
};

std::vector<std::string> linesOf(const std::string& document) {
    std::vector<std::string> lines;
    std::istringstream in(document);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The row a plain line (one without markup) shows from `columnOffset` on, blank past its end.
std::string plainRow(const std::string& line, int columnOffset) {
    std::string shown =
        columnOffset < static_cast<int>(line.size()) ? line.substr(static_cast<size_t>(columnOffset)) : "";
    shown.resize(80, ' ');
    return shown;
}

std::string footerPosition(int topLine, int columnOffset) {
    std::string row = std::to_string(topLine + 1);
    std::string column = std::to_string(columnOffset + 1);
    return "Row=" + std::string(4 - row.size(), '0') + row + ",Col=" + std::string(3 - column.size(), '0') + column;
}

// Every window row that shows a plain line shows the line the view puts there; rows past the end of
// the document are blank.
void expectWindowShows(const ScenarioRun& run, const std::vector<std::string>& lines, int topLine, int columnOffset,
                       const std::string& when) {
    for (int row = 1; row <= 23; ++row) {
        size_t line = static_cast<size_t>(topLine + row - 1);
        if (line >= lines.size()) {
            EXPECT_EQ(run.row(row), std::string(80, ' ')) << when << ", row " << row;
            continue;
        }
        if (lines[line].find('~') == std::string::npos) {
            EXPECT_EQ(run.row(row), plainRow(lines[line], columnOffset)) << when << ", row " << row;
        }
    }
}

class RefusedRedirection : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedRedirection, LeavesTheShownViewAndTheNextMoveStartsThere) {
    const RefusalCase& example = GetParam();
    const std::vector<std::string> lines = linesOf(example.document);
    Scenario scenario;
    scenario.document = example.document;
    scenario.keys = scriptOf(example.keys);
    ScenarioRun refused = runScenario(scenario);
    ASSERT_EQ(refused.machine().runEnd(), pc::RunEnd::keysSpent);
    EXPECT_EQ(refused.record().topLine, example.topLine);
    EXPECT_EQ(refused.record().columnOffset, example.columnOffset);
    EXPECT_EQ(refused.row(24).substr(63, 16), footerPosition(example.topLine, example.columnOffset));
    expectWindowShows(refused, lines, example.topLine, example.columnOffset, "after the refusal");

    scenario.keys.press("Down");
    ScenarioRun moved = runScenario(scenario);
    ASSERT_EQ(moved.machine().runEnd(), pc::RunEnd::keysSpent);
    EXPECT_EQ(moved.record().topLine, example.topLine + 1);
    EXPECT_EQ(moved.record().columnOffset, example.columnOffset);
    EXPECT_EQ(moved.row(24).substr(63, 16), footerPosition(example.topLine + 1, example.columnOffset));
    for (int row = 1; row < 23; ++row)
        EXPECT_EQ(moved.row(row), refused.row(row + 1)) << "after Down, row " << row;
    expectWindowShows(moved, lines, example.topLine + 1, example.columnOffset, "after Down");
}

// Commands after pad bytes run only while the view shows them; 20 pad bytes keep them in view one
// sideways step to the right.
const std::string pad(20, '.');

INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedRedirection,
    ::testing::Values(
        RefusalCase{"UpOnTheTopPage", documentWith(40, {{3, "a~/Ub"}}, "line"), "", 0, 0},
        RefusalCase{"ReturnToTheTopOnTheTopPage", documentWith(40, {{3, "~/T"}}, "line"), "", 0, 0},
        RefusalCase{"RunOnTheTopPage", documentWith(40, {{3, "~/X{DIR}"}}, "line"), "Enter", 0, 0},
        RefusalCase{"TopRequestOnTheTopPage", documentWith(40, {{3, "~/Z"}}, "line"), "", 0, 0},
        RefusalCase{"SearchFindingOnlyItself", documentWith(40, {{3, "~/{alone}"}}, "line"), "", 3, 0},
        // The marker's line comes to the top, shifted so that the top row begins at the marker.
        RefusalCase{"BookmarkRequestOnItsMarker", documentWith(60, {{5, pad + "~#3~/3"}}, longFiller), "", 5, 20},
        RefusalCase{"MovesThatUndoEachOther", documentWith(60, {{4, "~/D"}, {19, "~/U"}}, "line"), "", 5, 0},
        // A search jump drawn after a stop is refused whether its text is found (in its own line
        // first) or it has none to search for.
        RefusalCase{"SearchAfterAStoppedReturnToTheTop",
                    documentWith(60, {{3, "~/T"}, {5, "~/{target}"}, {40, "target"}}, "line"), "", 0, 0},
        RefusalCase{"EmptySearchAfterAStoppedReturnToTheTop", documentWith(60, {{3, "~/T"}, {5, "~/{}"}}, "line"), "",
                    0, 0},
        RefusalCase{"SearchAfterStoppedMovesInASidewaysView",
                    documentWith(60, {{4, pad + "~/D"}, {19, pad + "~/U"}, {20, pad + "~/{target}"}, {45, "target"}},
                                 longFiller),
                    "Right", 4, 20},
        RefusalCase{"RunAfterAStoppedReturnToTheTop", documentWith(60, {{3, "~/T"}, {5, "run ~/X{DIR} here"}}, "line"),
                    "", 0, 0},
        // The jump that followed a stop brings the stop back: it is refused at the top.
        RefusalCase{"JumpIntoTheRepetitionItFollowed",
                    documentWith(60, {{1, "Jump ~/3 later"}, {3, "~/T"}, {50, "~#3Three ~/T"}}, "line"), "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused command keeps its argument out of the window, as a command that runs does.
TEST(RefusedRedirection, RefusedRunDrawsNoneOfItsArgument) {
    for (const char* keys : {"Enter", ""}) {
        Scenario scenario;
        scenario.document = *keys ? documentWith(40, {{3, "run ~/X{DIR} here"}}, "line")
                                  : documentWith(60, {{3, "~/T"}, {5, "run ~/X{DIR} here"}}, "line");
        scenario.keys = scriptOf(keys);
        ScenarioRun run = runScenario(scenario);
        EXPECT_EQ(run.row(*keys ? 4 : 6), plainRow("run  here", 0)) << (*keys ? "run on the top page" : "after a stop");
    }
}

// A jump refused at the end of its pass is dropped alone: the auto-scroll asked for in the same pass
// still starts, as it would had no jump been asked for.
TEST(RefusedRedirection, RefusedJumpLeavesTheAutoScrollOfItsPass) {
    Scenario scenario;
    scenario.document = "~#3~/3~/S here\n" + numberedLines(100);
    scenario.keys.endAt(60);
    ScenarioRun run = runScenario(scenario);
    const int topLine = run.record().topLine;
    EXPECT_GT(topLine, 0) << "the window scrolled by itself";
    EXPECT_EQ(run.row(1), plainRow("Line " + std::to_string(topLine), 0));
    EXPECT_EQ(run.record().flags.pendingBookmark, 0);
}

}  // namespace
}  // namespace lectern::testing

// The found-text mark every face draws: whether a search ran between two command keys, whether it
// found its text, and which cells of the screen show it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/common/found_text.h"
#include "frontend/common/viewer_machine.h"
#include "frontend/common/viewer_session.h"
#include "image/builder.h"
#include "support/key_script.h"

namespace lectern::common {
namespace {

// Line 41 holds the needle twice, in its middle; "~/{" lines search as they are drawn.
std::string documentWith(const std::string& firstLine) {
    // With a first line given, numbering starts at 2, so the text still has 80 lines and the
    // needle line is still the 41st. Without one, it starts at 1.
    std::string text = firstLine.empty() ? "" : firstLine + "\n";
    for (int line = static_cast<int>(!firstLine.empty()) + 1; line <= 80; ++line)
        text +=
            line == 41 ? "Here a Needle sits, and another needle too\n" : "Line " + std::to_string(line) + " of it\n";
    return text;
}

// Builds the document and reads the resulting file bytes back, so the tests work on an image that
// has been through its file form.
ImageFile imageOf(const std::string& text) {
    auto built = buildImage(std::vector<uint8_t>(text.begin(), text.end()), BuildOptions{});
    EXPECT_FALSE(built.isError());
    auto image = readImage(built.value().fileBytes);
    EXPECT_FALSE(image.isError());
    return image.value();
}

struct SearchCase {
    const char* name;
    std::string firstLine;          // a line put before the others, if any
    std::vector<std::string> keys;  // the first is the command key, the rest go to its prompt
    bool searched;
    bool found;
    // Left to right, since the test compares the order too; empty when nothing is found or no
    // search runs.
    std::vector<int> markedColumns;  // in the window's first row
};

class FoundTextTest : public ::testing::TestWithParam<SearchCase> {};

// The keys go to two places: the machine gets them as a script to run on, and the watch is told of
// each one. The watch then judges from the machine's memory once the run is over.
TEST_P(FoundTextTest, marksWhatTheSearchFoundUntilTheNextCommand) {
    const SearchCase& entry = GetParam();
    ImageFile image = imageOf(documentWith(entry.firstLine));
    SearchWatch watch(image);
    auto opened = openViewerMachine(Display::colour, ServiceCalls::limited);
    ASSERT_FALSE(opened.isError());
    pc::Machine& machine = *opened.value();
    testing::KeyScript script;
    for (const std::string& key : entry.keys)
        script.press(key);
    machine.setKeys(script.keys());
    for (size_t index = 0; index < entry.keys.size(); ++index) {
        Keystroke key = testing::namedKey(entry.keys[index]);
        // Only the first key is reported as a command; the others are text typed at its prompt.
        // With no keys the loop does nothing, and a search can then come only from the document
        // itself.
        index == 0 ? watch.commandKeyTaken(key) : watch.keyTaken(key);
    }
    runViewer(machine, image, Runner::native);
    // Running out of scripted keys is the expected end. After any other end, memory would not show
    // the viewer waiting for its next command, and the checks below would mean nothing.
    ASSERT_EQ(machine.runEnd(), pc::RunEnd::keysSpent) << machine.faultReason();

    std::optional<SearchOutcome> outcome =
        watch.commandAwaited(machine.programMemory().data(), machine.videoMemory().data());
    ASSERT_EQ(outcome.has_value(), entry.searched);
    if (!outcome)
        return;
    EXPECT_EQ(outcome->found, entry.found);
    std::vector<int> marked;
    for (int cell : outcome->markedCells) {
        // Cells count along the rows from the top left: with 80 columns, cell 87 is row 1, column
        // 7.
        EXPECT_EQ(cell / pc::screenColumns, 1) << "only the window's first row is marked";
        marked.push_back(cell % pc::screenColumns);
    }
    EXPECT_EQ(marked, entry.markedColumns);
    // The call above used up the outcome, so this one, with no key taken in between, must return
    // nothing.
    EXPECT_FALSE(watch.commandAwaited(machine.programMemory().data(), machine.videoMemory().data()))
        << "a second wait with no search between marks nothing";
}

std::vector<int> columns(int first, int count, int second = -1) {
    std::vector<int> cells;
    for (int column = first; column < first + count; ++column)
        cells.push_back(column);
    for (int column = second; second >= 0 && column < second + count; ++column)
        cells.push_back(column);
    return cells;
}

INSTANTIATE_TEST_SUITE_P(
    Searches, FoundTextTest,
    ::testing::Values(SearchCase{"findMarksEveryOccurrenceInTheLineItBrings",
                                 "",
                                 {"f", "n", "e", "e", "d", "l", "e", "Enter"},
                                 true,
                                 true,
                                 columns(7, 6, 32)},
                      SearchCase{"lettersCompareWithoutCase",
                                 "",
                                 {"f", "N", "E", "E", "D", "L", "E", "Enter"},
                                 true,
                                 true,
                                 columns(7, 6, 32)},
                      SearchCase{"aSearchThatFindsNothingSaysSo", "", {"f", "z", "z", "z", "Enter"}, true, false, {}},
                      SearchCase{"escapeFromThePromptSearchesNothing", "", {"f", "n", "e", "Esc"}, false, false, {}},
                      SearchCase{"findAgainWithoutATextSearchesNothing", "", {"c"}, false, false, {}},
                      SearchCase{"pagingSearchesNothing", "", {"PgDn"}, false, false, {}},
                      SearchCase{"aSearchTheDocumentStartsIsMarkedToo", "~/{sits}", {}, true, true, columns(14, 4)}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lectern::common

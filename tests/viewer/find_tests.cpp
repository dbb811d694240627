// Text search, bookmarks and go to line: the search order with its wrap, folding, the bookmark
// scan, and the line-number grammar.

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/scenario.h"

namespace lectern::testing {
namespace {

// Runs key scripts that move the view by search, function key or line number, and checks where it
// lands. The case tables give a document's chosen lines, the keys and the expected position; the
// parameterised tests turn a case into a Scenario, pass it to runScenario and read the resulting
// record. Searches and bookmark jumps start from the current view, so a case first puts the view
// where the scan is to begin. Numbers typed at the prompt count from 1, while topLine and the
// indices in the line lists count from 0: goTo(11) gives topLine 10.
KeyScript goTo(int lineNumber) {
    KeyScript script;
    script.press("N").type(std::to_string(lineNumber)).press("Enter");
    return script;
}

struct SearchCase {
    const char* name;
    // Line index from 0 and the text placed there: index 10 is the line that startLineNumber 11
    // brings to the top.
    std::vector<std::pair<int, std::string>> lines;
    int startLineNumber;  // go to this line first (1-based)
    const char* keys;     // "F" then text and Enter, "C", or "R" for Right
    const char* text;
    int topLine;
};

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, FindsInTheSearchOrder) {
    const SearchCase& example = GetParam();
    Scenario scenario;
    scenario.document = documentWith(60, example.lines);
    // This assignment replaces the whole script, so it has to come before the loop, which appends
    // to it.
    scenario.keys = goTo(example.startLineNumber);
    // One letter is one action, taken in order: "RF" moves the view 20 columns right and then
    // searches from there.
    for (const char* key = example.keys; *key; ++key) {
        if (*key == 'F')
            scenario.keys.press("F").type(example.text).press("Enter");
        else if (*key == 'C')
            scenario.keys.press("C");
        else if (*key == 'R')
            scenario.keys.press("Right");
    }
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, example.topLine);
    // No case ends sideways: those with Right end in a hit, and a hit puts the column back to 0.
    EXPECT_EQ(run.record().columnOffset, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Order, Search,
    ::testing::Values(
        SearchCase{"RestOfTheTopLineComesFirst", {{10, "xx the"}, {12, "the"}}, 11, "F", "the", 10},
        SearchCase{"ByteZeroOfTheTopLineOnlyThroughTheWrap", {{10, "the"}, {3, "the"}}, 11, "F", "the", 3},
        SearchCase{"WrapReachesTheTopLineLast", {{10, "the"}}, 11, "F", "the", 10},
        SearchCase{"WrapReachesTheTopLineOfASidewaysView", {{10, "the"}}, 11, "RF", "the", 10},
        SearchCase{"OneByteLeftInTheTopLine", {{10, "xq"}, {20, "q"}}, 11, "F", "q", 10},
        SearchCase{"FollowingLinesBeforeTheWrap", {{2, "needle"}, {40, "needle"}}, 11, "F", "needle", 40},
        SearchCase{"ContinueMovesOnFromTheNextLine", {{10, "xx the"}, {12, "the"}}, 11, "FC", "the", 12},
        SearchCase{"ContinueWrapsToTheOnlyMatch", {{10, "xx the"}}, 11, "FC", "the", 10},
        SearchCase{"FoldsLettersOnly", {{30, "aBc"}}, 1, "F", "AbC", 30},
        SearchCase{"FoldsBothEndsOfTheAlphabet", {{30, "Az"}}, 1, "F", "aZ", 30},
        SearchCase{"OneCharacter", {{30, "q"}}, 1, "F", "q", 30},
        SearchCase{"HitFromASidewaysViewResetsTheColumn", {{10, "xx the"}, {12, "the"}}, 11, "RF", "the", 12},
        SearchCase{"NoMatchAcrossTheLineEnd", {{20, "xab"}, {21, "c"}, {25, "abc"}}, 1, "F", "abc", 25},
        SearchCase{"MatchAtTheEndOfALine", {{20, "xab"}}, 1, "F", "ab", 20},
        SearchCase{"NotFoundLeavesTheView", {}, 11, "F", "absent", 10},
        SearchCase{"MatchInTheLastLineIsNotClamped", {{59, "last one"}}, 1, "F", "last", 59},
        SearchCase{"FromTheEndEntrySearchesEverything", {{5, "hit"}}, 61, "F", "hit", 5},
        SearchCase{"MarkupComparesRaw", {{7, "~#1mark"}, {8, "mark"}}, 1, "F", "~#1", 7}),
    [](const auto& info) { return std::string(info.param.name); });

// The script ends with the second prompt still open, so row 24 shows the field as it was offered.
TEST(Search, PromptShowsThePreviousTextFolded) {
    Scenario scenario;
    scenario.document = documentWith(30, {{5, "abc"}});
    scenario.keys.press("F").type("abc").press("Enter").press("F");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.row(24).substr(0, 13), "Enter string:");
    EXPECT_EQ(run.row(24).substr(15, 4), "ABC ");
    EXPECT_EQ(run.machine().cellAttribute(24, 15), 0x70);
    // The three letters fill columns 15 to 17; column 18 is the first cell after them and has a
    // different attribute.
    EXPECT_EQ(run.machine().cellAttribute(24, 18), 0x71);
    EXPECT_EQ(run.record().searchLength, 3);
}

TEST(Search, HighBytesMatchOnlyThemselves) {
    for (auto [text, topLine] : {std::pair<std::string, int>{"\x82t\xE9", 9}, {"\x90T\xE9", 4}}) {
        Scenario scenario;
        scenario.document = documentWith(30, {{4, "\x90T\xE9"}, {9, "\x82t\xE9"}});
        scenario.options.settings.searchText = text;
        ScenarioRun run = runScenario(scenario);
        EXPECT_EQ(run.record().topLine, topLine);
    }
}

TEST(Search, LongestTextIsSearchedLikeAnyOther) {
    std::string text(63, 'q');
    Scenario scenario;
    scenario.document = documentWith(30, {{12, "x" + text}});
    scenario.keys.press("F").type(text + "zz").press("Enter");  // the field takes 63
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, 12);
    EXPECT_EQ(run.record().searchLength, 63);
}

struct BookmarkCase {
    const char* name;
    std::vector<std::pair<int, std::string>> lines;
    const char* keys;  // function keys, blank-separated
    int topLine;
    // After a jump this is the offset of the marker's tilde in its line, from 0.
    int columnOffset;
};

class Bookmark : public ::testing::TestWithParam<BookmarkCase> {};

TEST_P(Bookmark, JumpsToTheMarker) {
    Scenario scenario;
    scenario.document = documentWith(60, GetParam().lines);
    std::string keys = GetParam().keys;
    for (size_t start = 0; start < keys.size();) {
        size_t end = keys.find(' ', start);
        scenario.keys.press(keys.substr(start, end - start));
        // After the last key find returns npos; substr has then already taken the rest of the
        // string, and this ends the loop.
        start = end == std::string::npos ? keys.size() : end + 1;
    }
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, GetParam().topLine);
    EXPECT_EQ(run.record().columnOffset, GetParam().columnOffset);
}

// The scan starts one byte after the view's left edge, so a repeated key moves on to the next
// marker, and the wrap takes in the start line from its byte 0. A pair of tildes is skipped as a
// unit: in "~~~#3" the marker is the third tilde, column 2. Starting between the two tildes of a
// pair changes that: from column 20 the scan begins at 21 and takes the second tilde as a marker.
INSTANTIATE_TEST_SUITE_P(
    Markers, Bookmark,
    ::testing::Values(
        BookmarkCase{"AtTheStartOfALine", {{40, "~#3 here"}}, "F3", 40, 0},
        BookmarkCase{"AgainGoesToTheNext", {{40, "~#3 a"}, {45, "~#3 b"}}, "F3 F3", 45, 0},
        BookmarkCase{"AfterTheLastWraps", {{40, "~#3 a"}, {45, "~#3 b"}}, "F3 F3 F3", 40, 0},
        BookmarkCase{"OnlyOneStays", {{40, "~#3 a"}}, "F3 F3", 40, 0},
        BookmarkCase{"WrapReachesTheStartLineBeforeTheStart", {{40, "~#3 a ~#3 b"}}, "F3 F3 F3", 40, 0},
        BookmarkCase{
            "SidewaysViewStartsInsideAnEscapedTilde", {{0, std::string(20, 'x') + "~~#3 here"}}, "Right F3", 0, 21},
        BookmarkCase{"InsideALine", {{40, "twelve bytes~#3 x"}}, "F3", 40, 12},
        BookmarkCase{"EscapedTildeIsNoMarker", {{20, "~~#3"}, {30, "~~~#3"}}, "F3", 30, 2},
        BookmarkCase{"SecondTildeOfTwoMarks", {{20, "~#~#3"}}, "F3", 20, 2},
        BookmarkCase{"LineEndAfterNumberSign", {{20, "~#"}, {21, "3 ~#3"}}, "F3", 21, 2},
        BookmarkCase{"TenLooksForZero", {{20, "~#1"}, {33, "~#0"}}, "F10", 33, 0},
        BookmarkCase{"NoneChangesNothing", {{20, "~#4"}}, "F3", 0, 0},
        BookmarkCase{"InsideACommandArgument", {{25, "~/H{~#5}"}}, "F5", 25, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The marker follows twelve characters, so column 12 becomes the left edge of the other rows too:
// row 2 starts at the C of its digits. The footer counts columns from 1 and shows 013.
TEST(Bookmark, ShiftsEveryRowAndTheFooter) {
    Scenario scenario;
    scenario.document = documentWith(60, {{40, "twelve bytes~#3 marked"}, {41, "0123456789ABCDEF"}});
    scenario.keys.press("F3");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.row(1).substr(0, 7), " marked");
    EXPECT_EQ(run.row(2).substr(0, 4), "CDEF");
    EXPECT_EQ(run.row(24).substr(72, 7), "Col=013");
}

struct LineNumberCase {
    const char* text;
    int topLine;  // -1: nothing changes
};

class GoToLine : public ::testing::TestWithParam<LineNumberCase> {};

TEST_P(GoToLine, ReadsTheNumberPositionByPosition) {
    Scenario scenario;
    scenario.document = numberedLines(291);
    scenario.keys.press("PgDn").press("N").type(GetParam().text).press("Enter");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, GetParam().topLine < 0 ? 23 : GetParam().topLine);
    EXPECT_EQ(run.record().columnOffset, 0);
}

// Leading blanks are skipped and digits are read up to the next blank, which ends the number
// whatever follows: " 1 2" is 1 and "12 x" is 12. Another character directly after a digit rejects
// the entry, as does a field without digits. Zero acts like 1. With 291 lines, 292 is still
// accepted as the entry after the last line, and 293 is not.
INSTANTIATE_TEST_SUITE_P(Grammar, GoToLine,
                         ::testing::Values(LineNumberCase{"12", 11}, LineNumberCase{"  12", 11},
                                           LineNumberCase{" 1 2", 0}, LineNumberCase{"0012", 11},
                                           LineNumberCase{"   7", 6}, LineNumberCase{"0", 0}, LineNumberCase{"1", 0},
                                           LineNumberCase{"291", 290}, LineNumberCase{"292", 291},
                                           LineNumberCase{"293", -1}, LineNumberCase{"9999", -1},
                                           LineNumberCase{"12 x", 11}, LineNumberCase{"1a", -1},
                                           LineNumberCase{" 1a", -1}, LineNumberCase{"a", -1}, LineNumberCase{" ", -1},
                                           LineNumberCase{"    ", -1}, LineNumberCase{"", -1}),
                         [](const auto& info) { return "Field" + caseName(info.param.text); });

// Two Right keys give column 40, which the jump must keep, unlike a search hit. The final N leaves
// the prompt open so that the offered entry can be read from row 24.
TEST(GoToLine, KeepsTheColumnOffsetAndOffersTheLastEntry) {
    Scenario scenario;
    scenario.document = numberedLines(100);
    scenario.keys.press("Right", 2).press("N").type("5").press("Enter").press("N");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, 4);
    EXPECT_EQ(run.record().columnOffset, 40);
    EXPECT_EQ(run.row(24).substr(0, 23), "Enter line number: 5   ");
}

TEST(GoToLine, EscLeavesTheViewAndEmptiesTheField) {
    Scenario scenario;
    scenario.document = numberedLines(100);
    scenario.keys.press("N").type("50").press("Esc");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, 0);
    // Esc also clears what was typed, so the next prompt has no "50" to offer.
    EXPECT_EQ(run.record().lineNumberField.text[0], 0);
}

}  // namespace
}  // namespace lectern::testing

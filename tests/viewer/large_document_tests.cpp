// Documents of the extended layout, shown on both targets: a 400 KB document of 6,700 lines in
// chunks, and one of 12,000 lines. Every line of the large one is distinct and of one width, so
// that a command written into a line leaves the chunks where they were.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>

#include "image/reader.h"
#include "platform/native/run.h"
#include "platform/x86/runner.h"
#include "support/scenario.h"

namespace lectern::testing {
namespace {

constexpr int largeLineCount = 6700;
constexpr int largeLineWidth = 59;  // 6,700 lines of 59 characters and LF: 402,000 bytes

// The text of line `number` (from 1), `largeLineWidth` characters, led by its number; `tail`
// replaces its last characters.
std::string largeLine(int number, const std::string& tail = "") {
    char lead[16];
    std::snprintf(lead, sizeof lead, "Line %05d ", number);
    std::string line = lead;
    while (line.size() < largeLineWidth)
        line += static_cast<char>('a' + (number + line.size()) % 26);
    line.replace(line.size() - tail.size(), tail.size(), tail);
    return line;
}

// The large document, with the lines that `tails` names ending in their tail. The last line alone
// holds "zyzzyva".
std::string largeDocument(const std::vector<std::pair<int, std::string>>& tails = {}) {
    std::string document;
    for (int number = 1; number <= largeLineCount; ++number) {
        std::string tail = number == largeLineCount ? " zyzzyva" : "";
        for (const auto& [tailed, text] : tails)
            if (tailed == number)
                tail = text;
        document += largeLine(number, tail) + "\n";
    }
    return document;
}

// The first line (from 1) of the large document's second chunk.
int secondChunkFirstLine() {
    std::string document = largeDocument();
    Result<BuiltImage, BuildError> built = buildImage(std::vector<uint8_t>(document.begin(), document.end()), {});
    Result<ImageFile> image = readImage(built.value().fileBytes);
    return image.value().chunks.at(1).firstLine + 1;
}

std::string footerRow(const ScenarioRun& run) { return run.row(24).substr(62, 9); }

KeyScript goTo(int lineNumber) {
    KeyScript script;
    script.press("N").type(std::to_string(lineNumber)).press("Enter");
    return script;
}

TEST(LargeDocument, BuildsIntoOneExecutableOfTheExtendedLayout) {
    std::string document = largeDocument();
    ASSERT_GT(document.size(), 400'000u);
    Result<BuiltImage, BuildError> built = buildImage(std::vector<uint8_t>(document.begin(), document.end()), {});
    ASSERT_TRUE(built) << built.error().fault;
    EXPECT_EQ(built.value().layout, ImageLayout::extended);
    Result<ImageFile> image = readImage(built.value().fileBytes);
    ASSERT_TRUE(image) << image.error().fault;
    EXPECT_EQ(image.value().layout, ImageLayout::extended);
    EXPECT_TRUE(image.value().matchesEmbeddedFixedPart);
    EXPECT_GT(image.value().chunks.size(), 5u);
    EXPECT_EQ(image.value().textLines(), largeLineCount);
}

struct LargeViewCase {
    const char* name;
    const char* keys;  // "E" End, "F" the search for the last line's word, "N" go to line 5000, "H" Home after
    int topLine;
    const char* row;  // the footer's Row
};

class LargeView : public ::testing::TestWithParam<LargeViewCase> {};

TEST_P(LargeView, ReachesEveryPartOfTheDocument) {
    const LargeViewCase& example = GetParam();
    Scenario scenario;
    scenario.document = largeDocument();
    for (const char* key = example.keys; *key; ++key) {
        if (*key == 'E')
            scenario.keys.press("End");
        else if (*key == 'F')
            scenario.keys.press("F").type("zyzzyva").press("Enter");
        else if (*key == 'N')
            scenario.keys.press("N").type("5000").press("Enter");
        else if (*key == 'H')
            scenario.keys.press("Home");
        else if (*key == 'U')
            scenario.keys.press("Up");
        else if (*key == 'P')
            scenario.keys.press("PgDn");
    }
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, example.topLine);
    EXPECT_EQ(run.row(1).substr(0, 10), largeLine(example.topLine + 1).substr(0, 10));
    EXPECT_EQ(footerRow(run), std::string("Row=") + example.row);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LargeView,
    ::testing::Values(LargeViewCase{"EndShowsTheLastLineInTheBottomRow", "E", largeLineCount - 23, "06678"},
                      LargeViewCase{"SearchFromTheTopFindsTheLastLine", "F", largeLineCount - 1, "06700"},
                      LargeViewCase{"GoToLineTakesTheLineFarIntoTheText", "N", 4999, "05000"},
                      LargeViewCase{"UpFromTheEndMovesOneLine", "EU", largeLineCount - 24, "06677"},
                      LargeViewCase{"HomeAfterTheEndReturnsToTheStart", "EH", 0, "00001"},
                      LargeViewCase{"PageDownFromLine5000", "NP", 5022, "05023"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LargeDocument, EndShowsTheLastLineInRow23) {
    Scenario scenario;
    scenario.document = largeDocument();
    scenario.keys.press("End");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.row(23).substr(0, largeLineWidth), largeLine(largeLineCount, " zyzzyva"));
    EXPECT_EQ(run.row(24).substr(62, 18), "Row=06678,Col=001 ");
}

TEST(LargeDocument, BookmarksNearTheEndAndNearTheStartBothJump) {
    Scenario scenario;
    scenario.document = largeDocument({{30, "~#1 near the start"}, {6650, "~#2 near the end"}});
    scenario.keys.press("F2");
    ScenarioRun nearEnd = runScenario(scenario);
    EXPECT_EQ(nearEnd.record().topLine, 6649);
    scenario.keys.press("F1");
    ScenarioRun nearStart = runScenario(scenario);
    EXPECT_EQ(nearStart.record().topLine, 29);
}

TEST(LargeDocument, ChainsOfMovesCrossAChunkBoundary) {
    const int boundary = secondChunkFirstLine();  // its line and the one before lie in two chunks
    // "~/D" on the three lines each side of the boundary: from the bottom row, and then from every
    // row of each redraw, they move the view down until none of them is left in the window.
    Scenario down;
    std::vector<std::pair<int, std::string>> tails;
    for (int line = boundary - 3; line < boundary + 3; ++line)
        tails.push_back({line, "~/D"});
    down.document = largeDocument(tails);
    down.keys = goTo(boundary - 3 - 22);
    ScenarioRun downRun = runScenario(down);
    EXPECT_EQ(downRun.record().topLine, boundary + 2);
    EXPECT_EQ(downRun.row(1).substr(0, 10), largeLine(boundary + 3).substr(0, 10));

    // "~/U" the same way from the top row up, until the last of them has left the bottom row.
    Scenario up;
    tails.clear();
    for (int line = boundary - 2; line <= boundary + 3; ++line)
        tails.push_back({line, "~/U"});
    up.document = largeDocument(tails);
    up.keys = goTo(boundary + 3);
    ScenarioRun upRun = runScenario(up);
    EXPECT_EQ(upRun.record().topLine, boundary - 3 - 23);
    EXPECT_EQ(upRun.row(23).substr(0, 10), largeLine(boundary - 3).substr(0, 10));
}

TEST(LargeDocument, AutoScrollCrossesAChunkBoundary) {
    const int boundary = secondChunkFirstLine();
    Scenario scenario;
    scenario.document = largeDocument();
    scenario.keys = goTo(boundary - 23);  // the bottom row shows the line before the boundary
    scenario.keys.press("Ctrl+S").at(60).press("Left");
    ScenarioRun run = runScenario(scenario);
    const int bottomLine = run.record().topLine + 23;  // from 1
    EXPECT_GT(bottomLine, boundary);
    EXPECT_EQ(run.row(23).substr(0, largeLineWidth), largeLine(bottomLine));
    EXPECT_EQ(run.row(22).substr(0, largeLineWidth), largeLine(bottomLine - 1));
}

TEST(LargeDocument, TheStoredSearchFindsTheLastLine) {
    Scenario scenario;
    scenario.document = largeDocument();
    scenario.options.settings.searchText = "zyzzyva";
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, largeLineCount - 1);
}

// A DOS command keeps the whole image, every chunk of it, in the program's block.
TEST(LargeDocument, ARunCommandKeepsTheWholeImageInMemory) {
    Scenario scenario;
    scenario.document = largeDocument({{1, "~/X{DIR}"}});
    scenario.keys.press("Enter");
    ScenarioRun run = runScenario(scenario);
    ASSERT_EQ(run.machine().execs().size(), 1u);
    EXPECT_EQ(run.machine().memoryBlockParagraphs(), (run.executable.size() - 0x40 + 0x100 + 0x0F) / 16);
    EXPECT_EQ(run.row(1).substr(0, 10), "Line 00001");
}

// Three lines of 30,000 characters each: the extended layout for a document shorter than the
// window, whose last page top, as an unsigned word, lies far past its lines. Nothing moves down,
// and the "~/D" of its second line asks for no move either: each key draws the window once.
TEST(LargeDocument, AShortDocumentOfLongLinesStaysAtTheTop) {
    for (const char* keys : {"Down", "PgDn", "End", "Right Down"}) {
        SCOPED_TRACE(keys);
        Scenario scenario;
        scenario.document =
            std::string(30000, 'x') + "\n~/D" + std::string(30000, 'y') + "\n" + std::string(30000, 'z') + "\n";
        scenario.keys = scriptOf(keys);
        ScenarioRun run = runScenario(scenario);
        EXPECT_EQ(run.record().topLine, 0);
        EXPECT_EQ(run.row(3)[0], 'z') << "the third line stays in row 3";
        EXPECT_EQ(run.machine().callCounts().mostClearsWithoutKeyboard, 1u);
    }
}

TEST(LargeDocument, WriteSendsTheWholeTextToAFileAndToThePrinter) {
    Scenario scenario;
    scenario.document = largeDocument();
    std::vector<uint8_t> expected =
        normaliseLineEnds(std::vector<uint8_t>(scenario.document.begin(), scenario.document.end()));
    scenario.keys.press("T").type("ALL.TXT").press("Enter");
    ScenarioRun toFile = runScenario(scenario);
    ASSERT_EQ(toFile.machine().virtualFiles().files.count("ALL.TXT"), 1u);
    EXPECT_TRUE(toFile.machine().virtualFiles().files.at("ALL.TXT") == expected);

    scenario.keys = KeyScript{};
    scenario.keys.press("T").type("LPT1").press("Enter");
    ScenarioRun toPrinter = runScenario(scenario);
    ASSERT_EQ(toPrinter.machine().virtualFiles().devices.count("LPT1"), 1u);
    EXPECT_TRUE(toPrinter.machine().virtualFiles().devices.at("LPT1") == expected);
}

TEST(ManyLines, EndShowsAFiveDigitRowAndGoToLineTakesFiveDigits) {
    Scenario scenario;
    scenario.document = numberedLines(12000);
    scenario.keys.press("End");
    ScenarioRun end = runScenario(scenario);
    EXPECT_EQ(footerRow(end), "Row=11978");
    EXPECT_EQ(end.row(23).substr(0, 11), "Line 12000 ");

    scenario.keys = goTo(10500);
    ScenarioRun goTo10500 = runScenario(scenario);
    EXPECT_EQ(goTo10500.record().topLine, 10499);
    EXPECT_EQ(goTo10500.row(1).substr(0, 11), "Line 10500 ");
    EXPECT_EQ(footerRow(goTo10500), "Row=10500");
}

// 65,534 lines, the most a document has, each its own number in four hex digits: line numbers past
// 32,767 are unsigned words, and a step that would take them past 0 or past FFFFh stops at the end
// instead of wrapping round.
std::string hexLine(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", number);
    return text;
}

struct MostLinesCase {
    const char* name;
    const char* keys;
    int topLine;
    const char* row;
};

class MostLines : public ::testing::TestWithParam<MostLinesCase> {};

TEST_P(MostLines, ReachEveryLine) {
    static const std::string document = [] {
        std::string text;
        for (int number = 1; number <= 65534; ++number)
            text += hexLine(number) + "\n";
        return text;
    }();
    Scenario scenario;
    scenario.document = document;
    scenario.keys = scriptOf(GetParam().keys);
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(static_cast<uint16_t>(run.record().topLine), GetParam().topLine);
    EXPECT_EQ(footerRow(run), std::string("Row=") + GetParam().row);
    EXPECT_EQ(run.row(1).substr(0, 5), hexLine(GetParam().topLine + 1) + " ");
}

INSTANTIATE_TEST_SUITE_P(Keys, MostLines,
                         ::testing::Values(MostLinesCase{"EndShowsTheLastLine", "End", 65534 - 23, "65512"},
                                           MostLinesCase{"UpFromTheEnd", "End Up", 65534 - 24, "65511"},
                                           MostLinesCase{"PgUpFromTheEnd", "End PgUp", 65534 - 46, "65489"},
                                           MostLinesCase{"GoToLine65000", "N65000", 64999, "65000"},
                                           MostLinesCase{"GoToTheLastLine", "N65534", 65533, "65534"},
                                           MostLinesCase{"PgDnFromTheLastLineStaysOnTheLastPage", "N65534 PgDn",
                                                         65534 - 23, "65512"},
                                           MostLinesCase{"PgUpNearTheStartStopsAtTheTop", "N10 PgUp", 0, "00001"},
                                           MostLinesCase{"DownPastTheSignedLimit", "N32767 Down", 32767, "32768"},
                                           MostLinesCase{"SearchWrapsFromTheEnd", "End F 0 0 0 3 Enter", 2, "00003"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ManyLines, GoToLinePastTheLastOrOfSixDigitsLeavesTheView) {
    Scenario scenario;
    scenario.document = numberedLines(12000);
    scenario.keys = goTo(12002);
    EXPECT_EQ(runScenario(scenario).record().topLine, 0);
    scenario.keys = goTo(99999);
    EXPECT_EQ(runScenario(scenario).record().topLine, 0);
}

// DOS loads a program of the extended layout whole or not at all; should one give it a block
// smaller than its image (here: its directory asks for a paragraph more than the emulated PC has),
// both targets say how much memory the document needs and end with code 1 before anything is drawn.
TEST(LargeDocument, AnImageGivenTooLittleMemorySaysHowMuchItNeeds) {
    std::string document = numberedLines(12000);
    Result<BuiltImage, BuildError> built = buildImage(std::vector<uint8_t>(document.begin(), document.end()), {});
    ASSERT_TRUE(built);
    std::vector<uint8_t> executable = built.value().fileBytes;
    const size_t directory = mzHeaderSize + built.value().documentStart - imageOrigin;
    const uint16_t tooMany = pc::largestProgramBlock + 1;
    executable[directory + offsetof(ChunkDirectory, programParagraphs)] = static_cast<uint8_t>(tooMany);
    executable[directory + offsetof(ChunkDirectory, programParagraphs) + 1] = static_cast<uint8_t>(tooMany >> 8);
    const char* stored =
        reinterpret_cast<const char*>(&executable[directory + offsetof(ChunkDirectory, memoryMessage)]);
    const std::string message(stored, std::string(stored, memoryMessageSize).find('$'));
    EXPECT_NE(message.find("Not enough memory: this document needs "), std::string::npos) << message;

    pc::Machine native;
    pc::RunOutcome outcome = pc::runNative(native, executable);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(std::string(native.standardOutput().begin(), native.standardOutput().end()), message);
    EXPECT_EQ(native.screenRow(0), std::string(80, ' ')) << "no header is drawn";
    EXPECT_EQ(native.screenRow(24), std::string(80, ' ')) << "no footer is drawn";
    pc::Machine emulated;
    x86::RunResult result = x86::runExecutable(emulated, executable);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(emulated.standardOutput(), native.standardOutput());
}

}  // namespace
}  // namespace lectern::testing

// Inline markup as the renderer draws it: what each sequence shows, in which colour, and how colour
// carries across lines, passes and restarts.

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/scenario.h"
#include "text/markup_scan.h"

namespace lectern::testing {
namespace {

struct MarkupCase {
    const char* line;        // one document line, without its line end
    const char* shown;       // what row 1 shows, trailing blanks left out
    const char* attributes;  // one hex digit pair a shown cell
};

class Markup : public ::testing::TestWithParam<MarkupCase> {};

std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST_P(Markup, ShowsWhatTheSequenceMeans) {
    Scenario scenario;
    scenario.document = std::string(GetParam().line) + "\n";
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(trimmed(run.row(1)), GetParam().shown);
    std::string attributes;
    for (size_t column = 0; column < std::string(GetParam().shown).size(); ++column) {
        char cell[3];
        snprintf(cell, sizeof cell, "%02X", run.machine().cellAttribute(1, static_cast<int>(column)));
        attributes += cell;
    }
    EXPECT_EQ(attributes, GetParam().attributes);
}

// The character the markup scanner says a piece shows, for a piece that takes a column.
char shownCharacter(const std::string& line, const MarkupPiece& piece) {
    switch (piece.kind) {
    case PieceKind::literalTilde:
    case PieceKind::shownTilde:
        return '~';
    case PieceKind::brace:
        return '{';
    default:
        return line[piece.start];
    }
}

// Lint and tab expansion read lines through the markup scanner; it must say what the viewer draws,
// cell by cell, for every sequence above and for commands whose arguments end in each way.
class MarkupScanner : public ::testing::TestWithParam<const char*> {};

TEST_P(MarkupScanner, SaysWhatTheViewerShows) {
    std::string line = GetParam();
    Scenario scenario;
    scenario.document = line + "\n";
    ScenarioRun run = runScenario(scenario);
    std::string expected(80, ' ');
    for (const MarkupPiece& piece : scanLine(reinterpret_cast<const uint8_t*>(line.data()), line.size())) {
        if (!piece.showsNothing())
            expected.at(piece.shownColumn) = shownCharacter(line, piece);
    }
    EXPECT_EQ(run.row(1), expected);
}

const MarkupCase markupCases[] = {
    {"a~~b", "a~b", "1F1F1F"},                   // a literal tilde
    {"~~~1Ex", "~x", "1F1E"},                    // tilde, then a colour
    {"~4eA~4EB", "AB", "4E4E"},                  // digits in either case
    {"~1Gx", "1Gx", "1F1F1F"},                   // one digit: the tilde goes
    {"~G1", "~G1", "1F1F1F"},                    // no digit: the tilde shows
    {"a~#3b", "ab", "1F1F"},                     // a marker takes no column
    {"~{x}", "{x}", "1F1F1F"},                   // an escaped brace
    {"ab~", "ab~", "1F1F1F"},                    // a tilde before the line end
    {"a~/hb", "ab", "1F1F"},                     // a command shows nothing
    {"a~/H{T}b", "ab", "1F1F"},                  // nor one that draws the header
    {"a~/F{x}b", "ab", "1F1F"},                  // or the footer
    {"\x7F\x01\tz", "\x7F\x01\tz", "1F1F1F1F"},  // control bytes are glyphs
    {"x~#", "x", "1F"},                          // a marker swallows the CR's place
};

INSTANTIATE_TEST_SUITE_P(Sequences, Markup, ::testing::ValuesIn(markupCases),
                         [](const auto& info) { return caseName(info.param.line); });

std::vector<const char*> markupLines() {
    std::vector<const char*> lines;
    for (const MarkupCase& markupCase : markupCases)
        lines.push_back(markupCase.line);
    return lines;
}

INSTANTIATE_TEST_SUITE_P(Sequences, MarkupScanner, ::testing::ValuesIn(markupLines()),
                         [](const auto& info) { return caseName(info.param); });
INSTANTIATE_TEST_SUITE_P(Commands, MarkupScanner,
                         ::testing::Values("a~/H{title}b",  // the argument's brace ends it
                                           "a~/F{x~~}b",    // markup inside is text
                                           "a~/Hbc",        // no brace: one byte swallowed
                                           "a~/H{open",     // runs to the line end
                                           "a~/Pb~/Rc",     // letters without arguments
                                           "a~/"),          // nothing after the slash
                         [](const auto& info) { return caseName(info.param); });

TEST(Markup, LinesAreCutAtTheEightiethColumnAndLaterMarkupWaits) {
    Scenario scenario;
    scenario.document = std::string(80, 'a') + "~4Eb\nnext\n";
    scenario.keys.press("Right", 4).press("Left", 4);  // 80 columns right shows the code, and back
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.row(1), std::string(80, 'a'));
    // Scrolled right by 80 the code was drawn and its colour stayed in force.
    EXPECT_EQ(run.machine().cellAttribute(2, 0), 0x4E);
}

TEST(Markup, ColourCarriesToLaterRowsAndTheNextClear) {
    Scenario scenario;
    scenario.document = "plain\n~2Acoloured\nafter\n";
    scenario.keys.press("Left");  // a full redraw
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.machine().cellAttribute(1, 0), 0x2A);  // the clear and the first row take the last colour
    EXPECT_EQ(run.machine().cellAttribute(3, 0), 0x2A);
    EXPECT_EQ(run.machine().cellAttribute(10, 40), 0x2A);
}

TEST(Markup, LeadingColourReturnsAtEveryRestart) {
    Scenario leading;
    leading.document = "~1Efirst\n~4Fsecond\n";
    leading.keys.press("Home");
    ScenarioRun run = runScenario(leading);
    EXPECT_EQ(run.machine().cellAttribute(1, 0), 0x1E);
    EXPECT_EQ(run.machine().cellAttribute(10, 40), 0x1E);  // the window was cleared in it too

    Scenario none;
    none.document = "first\n~4Fsecond\n";
    none.keys.press("Home");
    ScenarioRun kept = runScenario(none);
    EXPECT_EQ(kept.machine().cellAttribute(1, 0), 0x4F);
    EXPECT_EQ(kept.machine().cellAttribute(10, 40), 0x4F);
}

TEST(Markup, HiddenTextKeepsItsColumns) {
    Scenario scenario;
    scenario.document = "ab~/Ocd~/Nef\nhidden ~/Oon\nstill\n";
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.row(1).substr(0, 6), "ab  ef");
    EXPECT_EQ(run.row(2).substr(0, 9), "hidden   ");
    EXPECT_EQ(run.row(3).substr(0, 5), "     ");  // hiding runs on across the line end
}

// Line 24 hides what follows it. Every key but Up shows the text again before it draws.
class HiddenTextAfterKey : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(HiddenTextAfterKey, IsShownAgainUnlessTheKeyIsUp) {
    std::string document = numberedLines(40);
    document.replace(document.find("Line 25"), 0, "~/O");
    Scenario scenario;
    scenario.document = document;
    scenario.keys.press("Down", 2).press(GetParam().first);
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.row(1).substr(0, 6), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Keys, HiddenTextAfterKey,
                         ::testing::Values(std::make_pair("Up", "      "), std::make_pair("Left", "Line 3")),
                         [](const auto& info) { return caseName(info.param.first); });

TEST(Markup, ColumnOffsetSkipsMarkupRaw) {
    Scenario scenario;
    // An offset of 20 skips the tilde of the colour code at byte 19, so its digits show as text.
    scenario.document = std::string(19, 'x') + "~4Etail\nshort\n";
    scenario.options.settings.columnOffset = 20;
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.row(1).substr(0, 6), "4Etail");
    EXPECT_EQ(run.machine().cellAttribute(1, 0), 0x1F);
    EXPECT_EQ(run.row(2), std::string(80, ' '));  // a line within the offset leaves its row blank
}

}  // namespace
}  // namespace lectern::testing

// Plain text as the viewer shows it: a document prepared as plain text shows every tilde as it was
// written, where the same line read as markup loses text and colours the rest, and the overstruck
// letters of man pages show in the bold and underline colours, cell by cell.

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/scenario.h"
#include "text/prepared_document.h"

namespace lectern::testing {
namespace {

std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The document as the builder stores it when read in the given form.
std::string preparedText(const std::string& file, TextForm form, uint8_t windowAttribute = 0x1F) {
    PreparationOptions options;
    options.form = form;
    options.windowAttribute = windowAttribute;
    Result<Preparation> prepared = prepareDocument(std::vector<uint8_t>(file.begin(), file.end()), options);
    EXPECT_FALSE(prepared.isError());
    if (prepared.isError())
        return {};
    const std::vector<uint8_t>& text = prepared.value().document.text;
    return std::string(text.begin(), text.end());
}

// Row 1's attributes, two hex digits a cell, for the first `cells` cells.
std::string attributesOf(const ScenarioRun& run, size_t cells) {
    std::string attributes;
    for (size_t column = 0; column < cells; ++column)
        attributes += hexDigits(run.machine().cellAttribute(1, static_cast<int>(column)), 2);
    return attributes;
}

struct TildeCase {
    const char* line;          // one line of a file, as written
    const char* asMarkup;      // what row 1 shows when it is read as markup
    const char* markupColour;  // the attribute of its last shown cell then
};

class PlainTildes : public ::testing::TestWithParam<TildeCase> {};

TEST_P(PlainTildes, ShowAsWrittenInPlainTextAndAsMarkupReadsThem) {
    const TildeCase& testCase = GetParam();
    const std::string file = std::string(testCase.line) + "\n";

    Scenario plain;
    plain.document = preparedText(file, TextForm::plain);
    ScenarioRun shownPlain = runScenario(plain);
    EXPECT_EQ(trimmed(shownPlain.row(1)), testCase.line);
    std::string windowColour;
    for (int cell = 0; cell < 80; ++cell)
        windowColour += "1F";
    EXPECT_EQ(attributesOf(shownPlain, 80), windowColour) << "no colour changes in plain text";

    Scenario markup;
    markup.document = preparedText(file, TextForm::markup);
    ScenarioRun shownMarkup = runScenario(markup);
    const std::string shown = testCase.asMarkup;
    EXPECT_EQ(trimmed(shownMarkup.row(1)), shown);
    EXPECT_EQ(hexDigits(shownMarkup.machine().cellAttribute(1, static_cast<int>(shown.size()) - 1), 2),
              testCase.markupColour);
}

const TildeCase tildeCases[] = {
    {"dbus (1.14.10-1~deb12u1) bookworm; urgency=medium", "dbus (1.14.10-1b12u1) bookworm; urgency=medium", "DE"},
    {"set it in ~/.config/tmux/tmux.conf", "set it in config/tmux/tmux.conf", "1F"},
    {"upstream 2.0~1 and 1.2~3.4", "upstream 2.01 and 1.23.4", "1F"},
    {"~~ two, ~x, and one at the end ~", "~ two, ~x, and one at the end ~", "1F"},
    {"~1Eheader~1F", "header", "1E"},
};

INSTANTIATE_TEST_SUITE_P(PlainText, PlainTildes, ::testing::ValuesIn(tildeCases),
                         [](const ::testing::TestParamInfo<TildeCase>& info) {
                             return caseName(std::string(info.param.line).substr(0, 24));
                         });

// A man page as man writes it into a pipe: "X BS X" is bold, "_ BS X" underlined.
struct OverstrikeCase {
    const char* name;
    std::string line;
    uint8_t windowAttribute;
    const char* shown;
    const char* attributes;  // one hex digit pair a shown cell
};

class Overstrike : public ::testing::TestWithParam<OverstrikeCase> {};

TEST_P(Overstrike, ShowsBoldAndUnderlinedLettersInTheirColours) {
    const OverstrikeCase& testCase = GetParam();
    Scenario scenario;
    scenario.document = preparedText(testCase.line + "\n", TextForm::plain, testCase.windowAttribute);
    scenario.options.settings.textAttribute = testCase.windowAttribute;
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(trimmed(run.row(1)), testCase.shown);
    EXPECT_EQ(attributesOf(run, std::string(testCase.shown).size()), testCase.attributes);
}

const OverstrikeCase overstrikeCases[] = {
    {"BoldHeading", "N\bNA\bAM\bME\bE", 0x1F, "NAME", "1E1E1E1E"},
    {"BoldAndUnderlinedWords", "l\bls\bs [_\bF_\bI_\bL_\bE]", 0x1F, "ls [FILE]", "1E1E1F1F1B1B1B1B1F"},
    {"UnderscoreAfterTheLetter", "a\b_b\b_ c", 0x1F, "ab c", "1B1B1F1F"},
    {"StruckThreeTimes", "x\bx\bxy", 0x1F, "xy", "1E1F"},
    {"BoldUnderlined", "_\bz\bz.", 0x1F, "z.", "1B1F"},
    {"TildeInABoldRun", "~\b~~\b~1\b1~", 0x1F, "~~1~", "1E1E1E1F"},
    {"StandInOverstruck", "\xE2\x80\x90\b\xE2\x80\x90x", 0x1F, "-x", "1E1F"},
    {"StrayBackspacesDropped", "\ba\b\bb c\bd", 0x1F, "ab cd", "1F1F1F1F1F"},
    {"OnAnotherWindowColour", "B\bB_\bU n", 0x70, "BU n", "7E7B7070"},
    {"OnWhiteText", "B\bB_\bU", 0x17, "BU", "1F1B"},
};

INSTANTIATE_TEST_SUITE_P(PlainText, Overstrike, ::testing::ValuesIn(overstrikeCases),
                         [](const ::testing::TestParamInfo<OverstrikeCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace lectern::testing

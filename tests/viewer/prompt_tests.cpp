// The input field behind every prompt, seen through the write prompt (row 5, column 9, 64 cells),
// and writing the document to files and devices.

#include <gtest/gtest.h>

#include "support/scenario.h"

namespace lectern::testing {
namespace {

// The field's text up to its first NUL, read over all its 65 bytes: a text that ran into the
// terminator shows as 65 characters.
std::string fieldText(const ScenarioRun& run) {
    const auto& field = run.record().fileNameField;
    // The length is given because the bytes may hold no NUL; it takes in the terminator that lies
    // behind the 64 text bytes.
    std::string bytes(reinterpret_cast<const char*>(field.text), sizeof field.text + sizeof field.terminator);
    // Without a NUL, find returns npos and substr keeps all 65 bytes, which no expected text of at
    // most 64 can equal.
    return bytes.substr(0, bytes.find('\0'));
}

// The field's 64 cells on row 5 from column 9 show the text, blanks behind it.
std::string fieldCells(const ScenarioRun& run) { return run.row(5).substr(9, 64); }

// Runs the write prompt with a stored first text and the given editing keys; the script ends inside
// the prompt, so the record and the screen show the field as the editing left it.
ScenarioRun editInWritePrompt(const std::string& storedText, const std::function<void(KeyScript&)>& keys,
                              bool insertMode = false) {
    Scenario scenario;
    scenario.document = "text\n";
    // An empty text leaves the setting untouched, so the prompt opens as it does when no name is
    // stored.
    if (!storedText.empty())
        scenario.options.settings.saveAsName = storedText;
    scenario.options.settings.insertMode = insertMode;
    // T opens the prompt and has to come first, so that the keys added next reach the field and
    // not the viewer.
    scenario.keys.press("T");
    keys(scenario.keys);
    return runScenario(scenario);
}

struct EditCase {
    const char* name;
    std::string stored;
    std::function<void(KeyScript&)> keys;
    // Expected in the record and on the screen alike. Blanks at the end count, as Right can add
    // them.
    std::string text;
    // The stored mode the prompt starts in; Ins flips it from there.
    bool insertMode;
};

class FieldEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(FieldEditing, LeavesTheText) {
    ScenarioRun run = editInWritePrompt(GetParam().stored, GetParam().keys, GetParam().insertMode);
    EXPECT_EQ(fieldText(run), GetParam().text);
    std::string shown = GetParam().text;
    // Padding to all 64 cells also checks that cells behind a shortened text were blanked: once
    // Del has made acd of abcd, the fourth cell must be blank. The screen can't tell a stored
    // blank from an unused cell, which is why the record is compared as well.
    shown.resize(64, ' ');
    EXPECT_EQ(fieldCells(run), shown);
}

// Editing starts on the first character even with a stored text: ab typed over OLDNAME gives
// abDNAME. Right at the end adds a blank and Left takes it away, so three Rights on ab leave ab
// and one blank. Two Rights and Backspace on abcd remove the b. Del in a full field moves the NUL
// into the last place, so 63 of 64 characters stay. A Keystroke here gives the character first,
// then the scan code: 1C and 7F are stored, while 1A, 82 and FF are not.
INSTANTIATE_TEST_SUITE_P(
    Keys, FieldEditing,
    ::testing::Values(
        EditCase{"OverwriteKeepsTheRest", "OLDNAME", [](KeyScript& k) { k.type("ab"); }, "abDNAME", false},
        EditCase{"InsertShiftsRight", "OLD", [](KeyScript& k) { k.type("ab"); }, "abOLD", true},
        EditCase{"InsTogglesInsert", "OLD", [](KeyScript& k) { k.press("Ins").type("ab"); }, "abOLD", false},
        EditCase{"InsTogglesInsertOff", "OLD", [](KeyScript& k) { k.press("Ins").type("ab"); }, "abD", true},
        EditCase{"InsertAtFullCapacityDropsTheLast", std::string(64, 'x'), [](KeyScript& k) { k.type("a"); },
                 "a" + std::string(63, 'x'), true},
        EditCase{"FullCapacityIgnoresMore", "", [](KeyScript& k) { k.type(std::string(70, 'y')); },
                 std::string(64, 'y'), false},
        EditCase{"RightAtTheEndAddsABlank", "ab", [](KeyScript& k) { k.press("Right", 3); }, "ab ", false},
        EditCase{"RightStopsAtTheLastPosition", "ab", [](KeyScript& k) { k.press("Right", 70); },
                 "ab" + std::string(62, ' '), false},
        EditCase{"LeftTakesTheBlankAgain", "ab", [](KeyScript& k) { k.press("Right", 3).press("Left"); }, "ab", false},
        EditCase{"BackspaceClosesTheGap", "abcd", [](KeyScript& k) { k.press("Right", 2).press("Backspace"); }, "acd",
                 false},
        EditCase{"DelClosesTheGap", "abcd", [](KeyScript& k) { k.press("Right").press("Del"); }, "acd", false},
        EditCase{"DelAtTheEndChangesNothing", "ab", [](KeyScript& k) { k.press("Right", 2).press("Del"); }, "ab",
                 false},
        EditCase{"HomeEmptiesTheField", "abc", [](KeyScript& k) { k.press("Home"); }, "", false},
        EditCase{"EndEmptiesTheFieldToo", "abc", [](KeyScript& k) { k.press("Right").press("End"); }, "", false},
        EditCase{"DelInAFullFieldPullsInTheTerminator", std::string(63, 'x') + "z",
                 [](KeyScript& k) { k.press("Del"); }, std::string(62, 'x') + "z", false},
        EditCase{"KeypadSevenActsAsHome", "abc", [](KeyScript& k) { k.press("Keypad7"); }, "", false},
        EditCase{"HighCharactersAreIgnored", "",
                 [](KeyScript& k) { k.press(Keystroke{0x82, 0x00}).press(Keystroke{0xFF, 0x00}).type("z"); }, "z",
                 false},
        EditCase{
            "LowControlsFrom1CAreStored", "",
            [](KeyScript&
                   k) { k.press(Keystroke{0x1C, 0x2B}).press(Keystroke{0x7F, 0x0E}).press(Keystroke{0x1B - 1, 0x1A}); },
            "\x1C\x7F", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Record and screen differ here: the field keeps all five bytes, but drawing stops at the carriage
// return and blanks the other 62 cells.
TEST(FieldEditing, ACarriageReturnEndsTheTextThatIsShown) {
    ScenarioRun run = editInWritePrompt("AB\rCD", [](KeyScript&) {});
    EXPECT_EQ(fieldText(run), "AB\rCD");
    EXPECT_EQ(fieldCells(run), "AB" + std::string(62, ' '));
}

TEST(FieldEditing, TypedCharacterShowsIn71UntilTheRepaint) {
    ScenarioRun typed = editInWritePrompt("", [](KeyScript& k) { k.type("ab"); });
    EXPECT_EQ(typed.row(5).substr(9, 3), "ab ");
    EXPECT_EQ(typed.machine().cellAttribute(5, 9), 0x71);
    // Left goes back to the b and Del removes it, which repaints the field: the a in column 9
    // turns from 71 to 70, while column 10, now just behind the text, has 71.
    ScenarioRun repainted = editInWritePrompt("", [](KeyScript& k) { k.type("ab").press("Left").press("Del"); });
    EXPECT_EQ(repainted.machine().cellAttribute(5, 9), 0x70);
    EXPECT_EQ(repainted.machine().cellAttribute(5, 10), 0x71);
}

TEST(FieldEditing, PromptsGoThroughTheBiosInDirectVideoToo) {
    Scenario scenario;
    scenario.document = "text\n";
    scenario.options.settings.directVideo = true;
    scenario.keys.press("T").type("x");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.row(2).substr(0, 30), "  If you want to write to a fi");
    // The label fills columns 0 to 8, so the typed x stands in column 9, the field's first cell.
    EXPECT_EQ(run.row(5).substr(0, 10), "  ENTER: x");
    // The field's cells were written by the BIOS: the hardware cursor followed them.
    EXPECT_EQ(run.machine().readCursor().row, 5);
    // One past the x, where the next character would go.
    EXPECT_EQ(run.machine().readCursor().column, 10);
}

TEST(WriteDocument, WritesTheDocumentBytesAndAgainUnderTheLastName) {
    Scenario scenario;
    scenario.document = "first ~4Eline\nsecond\n";
    scenario.keys.press("T").type("OUT.TXT").press("Enter");
    scenario.prepareFiles = [](pc::VirtualFileSystem& files) {
        // Longer than the 23 bytes written, so the comparison below fails if any of the old
        // content outlives the write.
        files.files["OUT.TXT"] = std::vector<uint8_t>(100, 'z');
    };
    ScenarioRun run = runScenario(scenario);
    // The colour code is written out as text, not applied, and each line ends in CR LF although
    // the document was given with LF alone.
    std::string expected = "first ~4Eline\r\nsecond\r\n";
    EXPECT_EQ(run.machine().virtualFiles().files.at("OUT.TXT"), std::vector<uint8_t>(expected.begin(), expected.end()));
    EXPECT_EQ(run.machine().virtualFiles().openHandleCount(), 0u);  // the file was closed

    // These keys follow those of the first run, so the second run writes the file twice. The
    // result must still be 23 bytes: the second write replaces the first and does not add to it.
    scenario.keys.press("T").press("Enter");  // the field offers the same name
    // No file is there beforehand this time, so the first write has to create it.
    scenario.prepareFiles = nullptr;
    ScenarioRun again = runScenario(scenario);
    EXPECT_EQ(again.machine().virtualFiles().files.at("OUT.TXT"),
              std::vector<uint8_t>(expected.begin(), expected.end()));
}

TEST(WriteDocument, OpenAfterARefusedCreateWritesOverTheStart) {
    Scenario scenario;
    scenario.document = "abc\n";
    scenario.keys.press("T").type("KEEP.TXT").press("Enter");
    scenario.prepareFiles = [](pc::VirtualFileSystem& files) {
        files.files["KEEP.TXT"] = std::vector<uint8_t>(10, '-');
        // The mark makes the create fail, while opening the existing file still works.
        files.readOnly.push_back("KEEP.TXT");
    };
    ScenarioRun run = runScenario(scenario);
    // Opening does not shorten the file: 5 bytes go over the first 5 of 10 dashes, and the other 5
    // stay.
    std::string expected = "abc\r\n-----";
    EXPECT_EQ(run.machine().virtualFiles().files.at("KEEP.TXT"),
              std::vector<uint8_t>(expected.begin(), expected.end()));
}

TEST(WriteDocument, DevicesAndRefusalsAndEsc) {
    Scenario scenario;
    scenario.document = "print me\n";
    // The second prompt offers lpt1 again, so Home empties the field before the path is typed;
    // otherwise the new name would go over the old one.
    scenario.keys.press("T").type("lpt1").press("Enter").press("T").press("Home").type("NO\\DIR\\X").press("Enter");
    scenario.keys.press("T").type("ESC.TXT").press("Esc");
    ScenarioRun run = runScenario(scenario);
    std::string expected = "print me\r\n";
    // The name was typed in small letters and still reaches the device LPT1.
    EXPECT_EQ(run.machine().virtualFiles().devices.at("LPT1"), std::vector<uint8_t>(expected.begin(), expected.end()));
    EXPECT_EQ(run.machine().virtualFiles().openHandleCount(), 0u);
    // Neither the refused path nor the name given up with Esc left a file, and the device output
    // made none either.
    EXPECT_EQ(run.machine().virtualFiles().files.size(), 0u);
    EXPECT_EQ(run.record().fileNameField.text[0], 0);  // Esc emptied the field
    EXPECT_EQ(run.row(1).substr(0, 8), "print me");    // and the view came back each time
}

}  // namespace
}  // namespace lectern::testing

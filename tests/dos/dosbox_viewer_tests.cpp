// The viewer in Debian's dosbox, seen while it runs: LTHELPER's keyboard hook saves the screen when
// the viewer waits for a key that was not stuffed, and answers Esc, so each run ends by itself. The
// screens are checked against what the viewer must show, and against the emulated PC running the
// same executable with the same keys: a difference there is a fault of the viewer on a real BIOS
// and DOS, or of our model of them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dosbox_harness.h"
#include "image/builder.h"
#include "image/reader.h"
#include "platform/native/run.h"
#include "platform/pc/machine.h"

namespace lectern::dosbox {
namespace {

constexpr char snapshotBase[] = "SHOT";
constexpr uint8_t screenWidth = 80;
constexpr uint8_t footerRow = 24;
constexpr uint8_t windowRows = 23;

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string padded(std::string text) {
    text.resize(screenWidth, ' ');
    return text;
}

std::string numberedLines(int first, int last) {
    std::string text;
    for (int line = first; line <= last; ++line)
        text += "Line " + std::to_string(line) + "\n";
    return text;
}

// The footer's stored key list, 63 columns: the arrows are the glyphs 18h to 1Bh.
const std::string footerKeyList = "Esc=Quit,T=Write,F=Find,C=Cont,Keys=\x18,\x19,\x1A,\x1B,PgUp,PgDn,Home,End,";

struct Executable {
    BuiltImage image;
    std::string error;
};

Executable buildDocument(const std::string& document, const std::string& title) {
    BuildOptions options;
    options.title = title;
    auto built = buildImage(bytesOf(document), options);
    if (built.isError())
        return Executable{{}, "the test document does not build: " + built.error().fault};
    return Executable{built.value(), {}};
}

// The document as the image holds it, from the file: the MZ header's size in paragraphs is at 08h,
// and the load module starts at offset 0100h of the program's segment.
std::vector<uint8_t> documentBytes(const BuiltImage& image) {
    const std::vector<uint8_t>& file = image.fileBytes;
    std::size_t headerBytes = static_cast<std::size_t>(file[8] | file[9] << 8) * 16;
    std::size_t start = headerBytes + image.documentStart - 0x100;
    return std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(start),
                                file.begin() + static_cast<std::ptrdiff_t>(start + image.documentLength));
}

// The emulated PC's screen for the same executable and keys. Its run ends at the first key read
// after the script is spent, where the hook takes its snapshot in DOSBox.
std::string differenceFromEmulatedPc(const std::vector<uint8_t>& executable, const std::vector<BiosKey>& stuffedKeys,
                                     const SavedScreen& shown) {
    pc::Machine machine;
    machine.setVideoMode(3);
    std::vector<pc::ScriptedKey> script;
    for (BiosKey key : stuffedKeys)
        script.push_back(
            pc::ScriptedKey{Keystroke{static_cast<uint8_t>(key & 0xFF), static_cast<uint8_t>(key >> 8)}, 0});
    machine.setKeys(script);
    pc::RunOutcome outcome = pc::runNative(machine, executable);
    if (outcome.end != pc::RunEnd::keysSpent)
        return "the emulated PC's run did not end waiting for a key: " + outcome.faultReason;
    std::ostringstream differences;
    differences << std::hex << std::uppercase;
    int differingCells = 0;
    for (uint8_t row = 0; row < SavedScreen::rowCount; ++row) {
        for (uint8_t column = 0; column < screenWidth; ++column) {
            uint8_t character = machine.cellCharacter(row, column);
            uint8_t attribute = machine.cellAttribute(row, column);
            if (shown.character(row, column) == character && shown.attribute(row, column) == attribute)
                continue;
            if (differingCells++ == 0)
                differences << "first differing cell, row " << std::dec << int(row) << " column " << int(column)
                            << std::hex << ": DOSBox character " << int(shown.character(row, column)) << "h attribute "
                            << int(shown.attribute(row, column)) << "h, emulated PC character " << int(character)
                            << "h attribute " << int(attribute) << "h\n";
        }
    }
    if (differingCells != 0)
        differences << std::dec << differingCells << " cells differ; DOSBox shows:\n" << shown.text();
    if (shown.cursorRow() != machine.cursor().row || shown.cursorColumn() != machine.cursor().column)
        differences << std::dec << "cursor: DOSBox " << int(shown.cursorRow()) << "," << int(shown.cursorColumn())
                    << ", emulated PC " << int(machine.cursor().row) << "," << int(machine.cursor().column);
    return differences.str();
}

// Rows first to last of a screen, as text.
std::vector<std::string> textRows(const SavedScreen& screen, uint8_t first, uint8_t last) {
    std::vector<std::string> rows;
    for (uint8_t row = first; row <= last; ++row)
        rows.push_back(screen.textRow(row));
    return rows;
}

// After Esc: the header and the document stay, row 24 is blank in 17h, the cursor is below the
// document at row 23, column 0.
void expectQuitLeaving(const SavedScreen& shown, const SavedScreen& afterQuit) {
    for (uint8_t row = 0; row < footerRow; ++row) {
        EXPECT_EQ(afterQuit.textRow(row), shown.textRow(row)) << "row " << int(row);
        EXPECT_EQ(afterQuit.attributeRuns(row), shown.attributeRuns(row)) << "row " << int(row);
    }
    EXPECT_EQ(afterQuit.textRow(footerRow), padded("")) << afterQuit.text();
    EXPECT_EQ(afterQuit.attributeRuns(footerRow), "17*80");
    EXPECT_EQ(afterQuit.cursorRow(), 23);
    EXPECT_EQ(afterQuit.cursorColumn(), 0);
}

// ---- The screen: title, colour codes, the sideways shift, both output paths, the footer.

constexpr char skipped[] = "Skipped by Right -> ";
static_assert(sizeof skipped - 1 == 20, "Right skips 20 bytes of every line");

// Each line's first 20 bytes are what Right skips. The leading colour code lies among them, so after
// Right it is not applied; the codes after them are. The last code drawn before Right, 4Eh, carries
// into the redraw: its window clear and the first row are in 4Eh, not in the leading 1Eh nor in the
// stored 1Fh.
std::string colourDocument() {
    return "~1E" + std::string(skipped).substr(3) + "Leading colour\n" + skipped + "~4FWhite on red\n" + skipped +
           "~20Black on green~4E, yellow on red\n" + skipped + "Still yellow on red\n";
}

struct ExpectedRow {
    const char* text;
    const char* attributes;
};

const ExpectedRow colourRowsAfterRight[] = {
    {"Leading colour", "4E*80"},
    {"White on red", "4F*12 4E*68"},
    {"Black on green, yellow on red", "20*14 4E*66"},
    {"Still yellow on red", "4E*80"},
};

struct OutputPathCase {
    const char* name;
    std::vector<BiosKey> keys;
    int snapshot;
    const char* quitScreen;
    uint8_t cursorRow;  // where the footer's drawing leaves the hardware cursor
    uint8_t cursorColumn;
};

TEST(DosboxViewerScreen, ShowsTitleColoursAndFooterShiftedByRightOnBothOutputPathsAsTheEmulatedPcDoes) {
    const std::string title = "COLOUR CODES";
    Executable executable = buildDocument(colourDocument(), title);
    ASSERT_TRUE(executable.error.empty()) << executable.error;
    // In direct video the footer's one BIOS cursor move is the last; through the BIOS every move
    // is, and the last is to column 79.
    const OutputPathCase cases[] = {
        {"S then Right: direct video", {keys::typed('s'), keys::right}, 1, "QUIT1.BIN", 23, 0},
        {"Right: BIOS output", {keys::right}, 2, "QUIT2.BIN", 24, 79},
    };
    DosboxScript script;
    script.addFile("COLOURS.EXE", executable.image.fileBytes).setMode(3).hookKeyboard(snapshotBase);
    for (const OutputPathCase& item : cases)
        script.stuffKeys(item.keys).runProgram("COLOURS.EXE").saveScreen(item.quitScreen);
    DosboxRun run = runDosbox(script);
    ASSERT_TRUE(run.completed()) << run.failure();
    EXPECT_FALSE(run.file(snapshotName(snapshotBase, 3))) << "each run waits for a key once";

    const std::string headerRow = std::string(34, '\0') + title + std::string(34, '\0');
    std::vector<SavedScreen> shownScreens;
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const OutputPathCase& item = cases[index];
        SCOPED_TRACE(item.name);
        std::optional<SavedScreen> shown = run.screen(snapshotName(snapshotBase, item.snapshot));
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->textRow(0), headerRow) << "the title centred, NULs on either side";
        EXPECT_EQ(shown->attributeRuns(0), "70*80");
        for (uint8_t row = 1; row <= windowRows; ++row) {
            bool documentRow = row <= std::size(colourRowsAfterRight);
            EXPECT_EQ(shown->textRow(row), padded(documentRow ? colourRowsAfterRight[row - 1].text : ""))
                << "row " << int(row);
            EXPECT_EQ(shown->attributeRuns(row), documentRow ? colourRowsAfterRight[row - 1].attributes : "4E*80")
                << "row " << int(row);
        }
        EXPECT_EQ(shown->textRow(footerRow), padded(footerKeyList + "Row=0001,Col=021"));
        EXPECT_EQ(shown->attributeRuns(footerRow), "70*80");
        EXPECT_EQ(shown->cursorRow(), item.cursorRow);
        EXPECT_EQ(shown->cursorColumn(), item.cursorColumn);
        EXPECT_EQ(differenceFromEmulatedPc(executable.image.fileBytes, item.keys, *shown), "");

        EXPECT_EQ(run.exitCode(index), 0);
        std::optional<SavedScreen> afterQuit = run.screen(item.quitScreen);
        ASSERT_TRUE(afterQuit.has_value());
        expectQuitLeaving(*shown, *afterQuit);
        shownScreens.push_back(*shown);
    }
    ASSERT_EQ(shownScreens.size(), 2u);
    for (uint8_t row = 0; row < SavedScreen::rowCount; ++row) {
        EXPECT_EQ(shownScreens[0].textRow(row), shownScreens[1].textRow(row)) << "row " << int(row);
        EXPECT_EQ(shownScreens[0].attributeRow(row), shownScreens[1].attributeRow(row)) << "row " << int(row);
    }
}

// ---- The hook with a program that polls: auto-scroll checks for a key once per step.

TEST(DosboxKeyboardHook, AnswersAScrollThatPollsAnEmptyBufferWithEscapeAfterFourTicks) {
    Executable executable = buildDocument(numberedLines(1, 40), "SCROLL");
    ASSERT_TRUE(executable.error.empty()) << executable.error;
    // Ctrl+S scrolls forward; three Inserts make it one line a tick. The checks find the buffer
    // empty at ticks t, t+1, t+2 and t+3, with a step after each of the first three.
    DosboxScript script;
    script.addFile("SCROLL.EXE", executable.image.fileBytes)
        .setMode(3)
        .hookKeyboard(snapshotBase)
        .stuffKeys({keys::controlS, keys::insert, keys::insert, keys::insert})
        .runProgram("SCROLL.EXE")
        .saveScreen("QUIT.BIN");
    DosboxRun run = runDosbox(script);
    ASSERT_TRUE(run.completed()) << run.failure();

    std::optional<SavedScreen> shown = run.screen(snapshotName(snapshotBase, 1));
    ASSERT_TRUE(shown.has_value());
    std::vector<std::string> expectedWindow;
    for (int line = 4; line < 4 + windowRows; ++line)
        expectedWindow.push_back(padded("Line " + std::to_string(line)));
    EXPECT_EQ(textRows(*shown, 1, windowRows), expectedWindow) << "three steps";
    // The scroll does not rewrite the footer while it runs.
    EXPECT_EQ(shown->textRow(footerRow).substr(63, 16), "Row=0001,Col=001");
    EXPECT_FALSE(run.file(snapshotName(snapshotBase, 2))) << "the Esc stopped the scroll and then quit";
    EXPECT_EQ(run.exitCode(0), 0);
    std::optional<SavedScreen> afterQuit = run.screen("QUIT.BIN");
    ASSERT_TRUE(afterQuit.has_value());
    expectQuitLeaving(*shown, *afterQuit);
}

// ---- Scripted documents: a chain of moves on a real BIOS.

TEST(DosboxViewerScript, RunsAChainOfDownsInEveryLineToTheLastPage) {
    // Each line's "~/D" moves the view down as it is drawn, from the top row at start-up and then
    // from the bottom row of every one-line scroll, until the last page, where the downs do nothing.
    std::string document;
    for (int line = 1; line <= 300; ++line)
        document += "~/DLine " + std::to_string(line) + "\n";
    Executable executable = buildDocument(document, "CHAIN");
    ASSERT_TRUE(executable.error.empty()) << executable.error;
    DosboxScript script;
    script.addFile("CHAIN.EXE", executable.image.fileBytes)
        .setMode(3)
        .hookKeyboard(snapshotBase)
        .runProgram("CHAIN.EXE");
    DosboxRun run = runDosbox(script);
    ASSERT_TRUE(run.completed()) << run.failure();

    std::optional<SavedScreen> shown = run.screen(snapshotName(snapshotBase, 1));
    ASSERT_TRUE(shown.has_value());
    std::vector<std::string> expectedWindow;
    for (int line = 278; line <= 300; ++line)
        expectedWindow.push_back(padded("Line " + std::to_string(line)));
    EXPECT_EQ(textRows(*shown, 1, windowRows), expectedWindow);
    EXPECT_EQ(shown->textRow(footerRow).substr(63, 16), "Row=0278,Col=001");
    EXPECT_EQ(differenceFromEmulatedPc(executable.image.fileBytes, {}, *shown), "");
    EXPECT_FALSE(run.file(snapshotName(snapshotBase, 2))) << "the hook's Esc quit";
    EXPECT_EQ(run.exitCode(0), 0);
}

// A repetition that the cycle check stops, with a bookmark request made in the same pass: the view
// jumps to the bookmark all the same. And a search jump stopped the same way, whose argument is
// longer than the 63 characters it copies: the drawing goes on with the rest it left unread. Each
// document is run in turn in one DOSBox run, each waiting for the hook's Esc in the end.
TEST(DosboxViewerScript, JumpsToABookmarkAfterAStoppedRepetitionAndDrawsAnUnreadSearchRest) {
    // Sixty numbered lines, some of them replaced.
    auto sixtyLinesWith = [](const std::vector<std::pair<int, std::string>>& replaced) {
        std::string document;
        for (int line = 0; line < 60; ++line) {
            std::string content = "Line " + std::to_string(line);
            for (const auto& [at, replacement] : replaced) {
                if (at == line)
                    content = replacement;
            }
            document += content + "\n";
        }
        return document;
    };
    std::string sixtyThree;
    for (int index = 0; index < 63; ++index)
        sixtyThree += static_cast<char>('a' + index % 26);
    struct Case {
        const char* name;
        std::string document;
        const char* footerRow;
        std::string firstRow;
    };
    const std::vector<Case> cases = {
        {"TOP", sixtyLinesWith({{1, "Jump ~/3 later"}, {3, "Back to top ~/T here"}, {50, "~#3Three"}}), "Row=0051",
         "Three"},
        {"TOPREQ", sixtyLinesWith({{1, "Jump ~/3 later"}, {3, "Back to top ~/Z here"}, {50, "~#3Three"}}), "Row=0051",
         "Three"},
        {"PINGPONG", sixtyLinesWith({{1, "Jump ~/3 later"}, {4, "~/D"}, {19, "~/U"}, {50, "~#3Three"}}), "Row=0051",
         "Three"},
        {"SEARCH", sixtyLinesWith({{0, "~/{" + sixtyThree + "REST}shown"}}), "Row=0001", "REST}shown"},
    };
    DosboxScript script;
    script.setMode(3).hookKeyboard(snapshotBase);
    std::vector<Executable> executables;
    for (const Case& example : cases) {
        executables.push_back(buildDocument(example.document, example.name));
        ASSERT_TRUE(executables.back().error.empty()) << executables.back().error;
        std::string program = std::string(example.name) + ".EXE";
        script.addFile(program, executables.back().image.fileBytes).runProgram(program);
    }
    DosboxRun run = runDosbox(script);
    ASSERT_TRUE(run.completed()) << run.failure();

    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& example = cases[index];
        std::optional<SavedScreen> shown = run.screen(snapshotName(snapshotBase, static_cast<int>(index + 1)));
        ASSERT_TRUE(shown.has_value()) << example.name;
        EXPECT_EQ(shown->textRow(1), padded(example.firstRow)) << example.name << "\n" << shown->text();
        EXPECT_EQ(shown->textRow(footerRow).substr(63, 8), example.footerRow) << example.name;
        EXPECT_EQ(differenceFromEmulatedPc(executables[index].image.fileBytes, {}, *shown), "") << example.name;
        EXPECT_EQ(run.exitCode(index), 0) << example.name;
    }
}

// ---- Scripted documents and external actions: a command of DOSBox's own interpreter, and T.

TEST(DosboxViewerExternalActions, RunsCommandsThroughComspecAndWaitsForAKeyAfterEach) {
    // Two commands: the first on the top page, the second one page down. Each runs, the key-wait
    // message follows and takes one key, whatever it is, and the view goes back to the top. The
    // first command runs once each time the view comes to the top, but not again on its own return.
    const std::string document = "~/X{ECHO made>MADE.TXT}The first command ran before this line was drawn\n" +
                                 numberedLines(2, 30) + "~/X{ECHO shown by the second command}The second command\n" +
                                 numberedLines(32, 40);
    Executable executable = buildDocument(document, "COMMANDS");
    ASSERT_TRUE(executable.error.empty()) << executable.error;
    // Esc answers the first key-wait, where it must not quit; PgDn then brings the second command
    // into view. Its key-wait finds no key: the hook shows it, and its Esc is dropped as well; so is
    // the one for the first command's key-wait when the view is back at the top.
    DosboxScript script;
    script.addFile("COMMANDS.EXE", executable.image.fileBytes)
        .setMode(3)
        .hookKeyboard(snapshotBase)
        .stuffKeys({keys::escape, keys::pageDown})
        .runProgram("COMMANDS.EXE")
        .saveScreen("QUIT.BIN");
    DosboxRun run = runDosbox(script);
    ASSERT_TRUE(run.completed()) << run.failure();

    EXPECT_EQ(run.textFile("MADE.TXT"), std::string("made\r\n")) << "the first command's redirection";
    // The second command's screen: blanked in 1Fh, its output from the top-left corner, and the
    // message on a line of its own below it.
    std::optional<SavedScreen> keyWait = run.screen(snapshotName(snapshotBase, 1));
    ASSERT_TRUE(keyWait.has_value());
    const std::string message = "Press any key to continue.......";
    std::vector<std::string> expectedScreen(SavedScreen::rowCount, padded(""));
    expectedScreen[0] = padded("shown by the second command");
    expectedScreen[2] = padded(message);
    EXPECT_EQ(textRows(*keyWait, 0, SavedScreen::rowCount - 1), expectedScreen);
    for (uint8_t row = 0; row < SavedScreen::rowCount; ++row)
        EXPECT_EQ(keyWait->attributeRuns(row), "1F*80") << "row " << int(row);
    EXPECT_EQ(keyWait->cursorRow(), 2);
    EXPECT_EQ(keyWait->cursorColumn(), message.size());
    // Back at the top the first command runs again, with nothing on its blanked screen but the
    // message, and then stays quiet: the emulated PC, given the hook's two Escs too, shows the same.
    std::optional<SavedScreen> againWait = run.screen(snapshotName(snapshotBase, 2));
    ASSERT_TRUE(againWait.has_value());
    EXPECT_NE(againWait->text().find(message), std::string::npos) << againWait->text();
    EXPECT_EQ(againWait->text().find("shown by the second command"), std::string::npos);
    std::optional<SavedScreen> top = run.screen(snapshotName(snapshotBase, 3));
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(top->textRow(1), padded("The first command ran before this line was drawn"));
    EXPECT_EQ(top->textRow(footerRow).substr(63, 16), "Row=0001,Col=001");
    EXPECT_EQ(differenceFromEmulatedPc(executable.image.fileBytes,
                                       {keys::escape, keys::pageDown, keys::escape, keys::escape}, *top),
              "");
    EXPECT_FALSE(run.file(snapshotName(snapshotBase, 4)));
    EXPECT_EQ(run.exitCode(0), 0);
}

TEST(DosboxViewerExternalActions, WritesTheDocumentByteForByteToTheFileNamedAtThePrompt) {
    std::ifstream sample(LECTERN_SAMPLE_DOCUMENT, std::ios::binary);
    std::string document((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(document.empty()) << "cannot read " << LECTERN_SAMPLE_DOCUMENT;
    Executable executable = buildDocument(document, "MANUAL");
    ASSERT_TRUE(executable.error.empty()) << executable.error;
    std::vector<BiosKey> typedKeys = {keys::typed('t')};
    for (BiosKey key : keys::typed("OUT.TXT"))
        typedKeys.push_back(key);
    typedKeys.push_back(keys::enter);

    DosboxScript script;
    script.addFile("MANUAL.EXE", executable.image.fileBytes)
        .setMode(3)
        .hookKeyboard(snapshotBase)
        .stuffKeys(typedKeys)
        .runProgram("MANUAL.EXE");
    DosboxRun run = runDosbox(script);
    ASSERT_TRUE(run.completed()) << run.failure();

    // The document as the image holds it: the manual's lines, each ended by CR LF.
    std::vector<uint8_t> expected = documentBytes(executable.image);
    std::optional<std::vector<uint8_t>> written = run.file("OUT.TXT");
    ASSERT_TRUE(written.has_value()) << "no OUT.TXT on the drive";
    EXPECT_EQ(written->size(), executable.image.documentLength);
    EXPECT_TRUE(*written == expected) << "OUT.TXT differs from the document";
    // The view comes back as it was, prompt gone, as on the emulated PC.
    std::optional<SavedScreen> shown = run.screen(snapshotName(snapshotBase, 1));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(differenceFromEmulatedPc(executable.image.fileBytes, typedKeys, *shown), "");
    EXPECT_EQ(shown->textRow(0).find("MANUAL"), (80u - 6) / 2) << shown->text();
    EXPECT_EQ(shown->textRow(footerRow).substr(63, 16), "Row=0001,Col=001") << shown->text();
    EXPECT_EQ(run.exitCode(0), 0);
}

// ---- A document of the extended layout: 6,700 lines, 400 KB, in chunks after the program.

// Line `number` (from 1): 59 characters led by its number; the last alone holds "zyzzyva", and
// the lines `tails` names end in their tail.
std::string largeLine(int number, const std::string& tail) {
    char lead[16];
    std::snprintf(lead, sizeof lead, "Line %05d ", number);
    std::string line = lead;
    while (line.size() < 59)
        line += static_cast<char>('a' + (number + line.size()) % 26);
    return line.replace(line.size() - tail.size(), tail.size(), tail);
}

std::string largeDocument(const std::vector<std::pair<int, std::string>>& tails) {
    std::string document;
    for (int number = 1; number <= 6700; ++number) {
        std::string tail = number == 6700 ? " zyzzyva" : "";
        for (const auto& [tailed, text] : tails)
            if (tailed == number)
                tail = text;
        document += largeLine(number, tail) + "\n";
    }
    return document;
}

std::vector<BiosKey> keysOf(std::initializer_list<std::vector<BiosKey>> parts) {
    std::vector<BiosKey> keys;
    for (const std::vector<BiosKey>& part : parts)
        keys.insert(keys.end(), part.begin(), part.end());
    return keys;
}

struct LargeRun {
    const char* name;
    std::vector<BiosKey> keys;
    std::string firstRow;  // how row 1 starts
    const char* row;
};

// One session runs the program once for each key script; each run ends at the hook's snapshot.
TEST(DosboxLargeDocument, EndSearchGoToBookmarksAndWriteReachTheWholeDocument) {
    constexpr BiosKey f1 = 0x3B00, f2 = 0x3C00;
    std::string document = largeDocument({{30, "~#1 near the start"}, {6650, "~#2 near the end"}});
    Executable executable = buildDocument(document, "LARGE");
    ASSERT_TRUE(executable.error.empty()) << executable.error;
    ASSERT_EQ(executable.image.layout, ImageLayout::extended);
    const std::vector<LargeRun> runs = {
        {"End", {keys::end}, "Line 06678", "06678"},
        {"search", keysOf({keys::typed("F"), keys::typed("zyzzyva"), {keys::enter}}), "Line 06700", "06700"},
        {"go to line", keysOf({keys::typed("N"), keys::typed("5000"), {keys::enter}}), "Line 05000", "05000"},
        // A jump shifts the view to start at the marker, which takes no column.
        {"bookmark near the end", {f2}, " near the end", "06650"},
        {"bookmark near the start", {keys::end, f1}, " near the start", "00030"},
        {"write", keysOf({keys::typed("T"), keys::typed("ALL.TXT"), {keys::enter}}), "Line 00001", "00001"},
    };
    DosboxScript script;
    script.addFile("LARGE.EXE", executable.image.fileBytes).setMode(3).hookKeyboard(snapshotBase);
    for (const LargeRun& run : runs)
        script.stuffKeys(run.keys).runProgram("LARGE.EXE");
    DosboxRun run = runDosbox(script);
    ASSERT_TRUE(run.completed()) << run.failure();

    for (size_t index = 0; index < runs.size(); ++index) {
        SCOPED_TRACE(runs[index].name);
        std::optional<SavedScreen> shown = run.screen(snapshotName(snapshotBase, static_cast<int>(index + 1)));
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->textRow(1).substr(0, runs[index].firstRow.size()), runs[index].firstRow) << shown->text();
        EXPECT_EQ(shown->textRow(footerRow).substr(62, 9), std::string("Row=") + runs[index].row);
        EXPECT_EQ(differenceFromEmulatedPc(executable.image.fileBytes, runs[index].keys, *shown), "");
        EXPECT_EQ(run.exitCode(index), 0);
    }
    std::optional<SavedScreen> atEnd = run.screen(snapshotName(snapshotBase, 1));
    ASSERT_TRUE(atEnd.has_value());
    EXPECT_EQ(atEnd->textRow(23), padded(largeLine(6700, " zyzzyva")));
    std::optional<std::vector<uint8_t>> written = run.file("ALL.TXT");
    ASSERT_TRUE(written.has_value()) << "no ALL.TXT on the drive";
    EXPECT_EQ(written->size(), executable.image.documentLength);
    EXPECT_TRUE(*written == normaliseLineEnds(bytesOf(document))) << "ALL.TXT differs from the document";
}

// "~/D" on the lines each side of the first chunk boundary, and "~/U" so in another copy: each
// chain crosses it in DOS as on the emulated PC, until no line of it is left in the window.
TEST(DosboxLargeDocument, ChainsOfMovesCrossAChunkBoundary) {
    Result<BuiltImage, BuildError> plain = buildImage(bytesOf(largeDocument({})), {});
    ASSERT_TRUE(plain);
    Result<ImageFile> read = readImage(plain.value().fileBytes);
    ASSERT_TRUE(read);
    const int boundary = read.value().chunks.at(1).firstLine + 1;
    std::vector<std::pair<int, std::string>> downs, ups;
    for (int line = boundary - 3; line < boundary + 3; ++line)
        downs.push_back({line, "~/D"});
    for (int line = boundary - 2; line <= boundary + 3; ++line)
        ups.push_back({line, "~/U"});
    Executable down = buildDocument(largeDocument(downs), "DOWN");
    Executable up = buildDocument(largeDocument(ups), "UP");
    ASSERT_TRUE(down.error.empty() && up.error.empty()) << down.error << up.error;
    std::vector<BiosKey> downKeys =
        keysOf({keys::typed("N"), keys::typed(std::to_string(boundary - 25)), {keys::enter}});
    std::vector<BiosKey> upKeys = keysOf({keys::typed("N"), keys::typed(std::to_string(boundary + 3)), {keys::enter}});
    DosboxScript script;
    script.addFile("DOWN.EXE", down.image.fileBytes)
        .addFile("UP.EXE", up.image.fileBytes)
        .setMode(3)
        .hookKeyboard(snapshotBase)
        .stuffKeys(downKeys)
        .runProgram("DOWN.EXE")
        .stuffKeys(upKeys)
        .runProgram("UP.EXE");
    DosboxRun run = runDosbox(script);
    ASSERT_TRUE(run.completed()) << run.failure();
    std::optional<SavedScreen> afterDowns = run.screen(snapshotName(snapshotBase, 1));
    std::optional<SavedScreen> afterUps = run.screen(snapshotName(snapshotBase, 2));
    ASSERT_TRUE(afterDowns.has_value() && afterUps.has_value());
    EXPECT_EQ(afterDowns->textRow(1).substr(0, 10), largeLine(boundary + 3, "").substr(0, 10)) << afterDowns->text();
    EXPECT_EQ(afterUps->textRow(23).substr(0, 10), largeLine(boundary - 3, "").substr(0, 10)) << afterUps->text();
    EXPECT_EQ(differenceFromEmulatedPc(down.image.fileBytes, downKeys, *afterDowns), "");
    EXPECT_EQ(differenceFromEmulatedPc(up.image.fileBytes, upKeys, *afterUps), "");
}

// With memory held by a resident program, DOS does not load the 437 KB program at all, so nothing
// of it runs and nothing of the document shows (DOSBox's shell refuses it without a word, and
// leaves ERRORLEVEL at 0). The same executable with that memory free runs.
TEST(DosboxLargeDocument, TooLittleFreeMemoryLeavesItUnrun) {
    Executable executable = buildDocument(largeDocument({}), "LARGE");
    ASSERT_TRUE(executable.error.empty()) << executable.error;
    DosboxScript held;
    held.addFile("LARGE.EXE", executable.image.fileBytes)
        .setMode(3)
        .hookKeyboard(snapshotBase)
        .runProgram("LTHELPER HOLD 4000")
        .runProgram("LARGE.EXE")
        .saveScreen("AFTER.BIN");
    DosboxRun run = runDosbox(held);
    ASSERT_TRUE(run.completed()) << run.failure();
    EXPECT_EQ(run.exitCode(0), 0) << "the helper stayed resident";
    EXPECT_FALSE(run.file(snapshotName(snapshotBase, 1))) << "the viewer ran";
    std::optional<SavedScreen> after = run.screen("AFTER.BIN");
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->text().find("Line 0"), std::string::npos) << after->text();

    DosboxScript free;
    free.addFile("LARGE.EXE", executable.image.fileBytes)
        .setMode(3)
        .hookKeyboard(snapshotBase)
        .runProgram("LTHELPER HOLD 1000")
        .runProgram("LARGE.EXE");
    DosboxRun freeRun = runDosbox(free);
    ASSERT_TRUE(freeRun.completed()) << freeRun.failure();
    EXPECT_TRUE(freeRun.file(snapshotName(snapshotBase, 1))) << "with 64 KiB held the viewer runs";
}

}  // namespace
}  // namespace lectern::dosbox

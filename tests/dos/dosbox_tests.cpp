// End-to-end tests in Debian's dosbox: the real executable on an emulated PC with a real BIOS and
// DOS, driven by LTHELPER.COM. First the helper and the harness themselves, with DOSBox's own
// commands, so that a failure of a viewer test below points at the viewer.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dosbox_harness.h"

namespace lectern::dosbox {
namespace {

std::vector<uint8_t> readHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string blankRow(uint8_t columnCount) { return std::string(columnCount, ' '); }

// ---- The helper and the harness.

struct ModeCase {
    uint8_t mode;
    uint8_t columnCount;
    const char* screenFile;
    const char* marker;
};

TEST(DosboxHelper, SavesTheTextScreenOfEachTextModeFromItsOwnVideoSegment) {
    // Mode 7 keeps its text at B000h, the colour modes at B800h: a marker found in row 0 shows that
    // the helper read the right segment and took the row width from the BIOS.
    const ModeCase cases[] = {
        {0x01, 40, "MODE1.BIN", "FORTY"},
        {0x03, 80, "MODE3.BIN", "EIGHTY"},
        {0x07, 80, "MODE7.BIN", "MONOCHROME"},
    };
    DosboxScript script;
    for (const ModeCase& item : cases)
        script.setMode(item.mode).runProgram(std::string("ECHO ") + item.marker).saveScreen(item.screenFile);
    DosboxRun run = runDosbox(script);
    ASSERT_TRUE(run.completed()) << run.failure();

    for (const ModeCase& item : cases) {
        SCOPED_TRACE(item.screenFile);
        std::optional<SavedScreen> screen = run.screen(item.screenFile);
        ASSERT_TRUE(screen.has_value());
        EXPECT_EQ(screen->mode(), item.mode);
        EXPECT_EQ(screen->columnCount(), item.columnCount);
        std::string marker = item.marker;
        EXPECT_EQ(screen->textRow(0), marker + blankRow(static_cast<uint8_t>(item.columnCount - marker.size())));
        EXPECT_EQ(screen->textRow(1), blankRow(item.columnCount));
        EXPECT_EQ(screen->cursorRow(), 1);
        EXPECT_EQ(screen->cursorColumn(), 0);
    }
}

TEST(DosboxHelper, StuffedKeysReachTheNextProgramAndAFullBufferIsRefused) {
    DosboxScript script;
    // CHOICE takes N, the second of its choices, from the buffer instead of waiting for a key.
    script.stuffKeys({0x314E}).runProgram("CHOICE /C:YN");
    // Nobody reads these: 15 keys fill the buffer and one more does not fit.
    script.runProgram("LTHELPER KEYS 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61");
    script.runProgram("LTHELPER KEYS 011B");
    DosboxRun run = runDosbox(script);
    ASSERT_TRUE(run.completed()) << run.failure();
    EXPECT_EQ(run.exitCodes(), (std::vector<int>{2, 0, 2}));
}

TEST(DosboxHelper, RefusesABadCommandLineWithExitCodeOne) {
    const std::vector<std::string> commandLines = {
        "LTHELPER",
        "LTHELPER PRINT X",
        "LTHELPER MODE",
        "LTHELPER MODE 103",
        "LTHELPER MODE 3 4",
        "LTHELPER MODE G",
        "LTHELPER KEYS",
        "LTHELPER KEYS 11B",
        "LTHELPER KEYS 011B1",
        "LTHELPER KEYS 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61 1E61",
        "LTHELPER SAVE",
        "LTHELPER SAVE A.BIN B.BIN",
        // The snapshots' base name: 1 to 7 letters, digits, "_" or "-", for NAME1.BIN to NAME9.BIN.
        "LTHELPER HOOK",
        "LTHELPER HOOK EIGHTCHR",
        "LTHELPER HOOK A.B",
        "LTHELPER HOOK A*",
        "LTHELPER HOOK A B",
    };
    DosboxScript script;
    for (const std::string& commandLine : commandLines)
        script.runProgram(commandLine, "USAGE.TXT");
    // Keywords and hex digits in any case.
    script.runProgram("lthelper mode 03");
    script.runProgram("LTHELPER keys 1e61");
    DosboxRun run = runDosbox(script);
    ASSERT_TRUE(run.completed()) << run.failure();

    for (std::size_t index = 0; index < commandLines.size(); ++index)
        EXPECT_EQ(run.exitCode(index), 1) << commandLines[index];
    EXPECT_EQ(run.exitCode(commandLines.size()), 0);
    EXPECT_EQ(run.exitCode(commandLines.size() + 1), 0);
}

TEST(DosboxHarness, AProgramThatNeverEndsIsKilledAtTheTimeoutAndReported) {
    DosboxScript script;
    // CHOICE with an empty keyboard buffer waits for a key that never comes.
    script.runProgram("CHOICE /C:YN").setTimeout(std::chrono::milliseconds(2000));
    DosboxRun run = runDosbox(script);
    EXPECT_FALSE(run.completed());
    EXPECT_NE(run.failure().find("did not finish within 2000 ms"), std::string::npos) << run.failure();
}

// ---- The viewer: the sample document built by `lectern build`, as a user would build it.

constexpr char sampleTitle[] = "MANUAL";  // the default title: the document's name in upper case

std::string shellQuoted(const std::string& text) {
    std::string result = "'";
    for (char character : text)
        result += character == '\'' ? std::string("'\\''") : std::string(1, character);
    return result + "'";
}

class DosboxViewer : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string directory = (std::filesystem::temp_directory_path() / "lectern-build-XXXXXX").string();
        if (mkdtemp(directory.data()) == nullptr) {
            buildError() = "cannot make a temporary directory for the build";
            return;
        }
        std::string output = directory + "/DOC.EXE";
        std::string command = shellQuoted(LECTERN_CLI_PATH) + " build " + shellQuoted(LECTERN_SAMPLE_DOCUMENT) +
                              " -o " + shellQuoted(output) + " 2>&1";
        std::string messages;
        int status = -1;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256] = {};
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
                messages += buffer;
            status = pclose(pipe);
        }
        image() = readHostFile(output);
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
        if (status != 0 || image().empty())
            buildError() = "lectern build " + std::string(LECTERN_SAMPLE_DOCUMENT) + " failed: " + messages;
    }

    void SetUp() override { ASSERT_TRUE(buildError().empty()) << buildError(); }

    static std::vector<uint8_t>& image() {
        static std::vector<uint8_t> bytes;
        return bytes;
    }
    static std::string& buildError() {
        static std::string error;
        return error;
    }
};

TEST_F(DosboxViewer, RefusesFortyColumnModeWithItsMessageAndLeavesTheScreenAlone) {
    DosboxScript script;
    script.addFile("DOC.EXE", image())
        .setMode(0x01)
        .saveScreen("BEFORE.BIN")
        .runProgram("DOC.EXE", "OUT.TXT")
        .saveScreen("AFTER.BIN");
    DosboxRun run = runDosbox(script);
    ASSERT_TRUE(run.completed()) << run.failure();

    EXPECT_EQ(run.exitCode(0), 0);
    EXPECT_EQ(run.textFile("OUT.TXT"), std::string("\x07Wrong video mode, cannot display text\r\n"));
    std::optional<SavedScreen> before = run.screen("BEFORE.BIN");
    std::optional<SavedScreen> after = run.screen("AFTER.BIN");
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->mode(), 0x01);
    for (uint8_t row = 0; row < SavedScreen::rowCount; ++row) {
        EXPECT_EQ(after->textRow(row), before->textRow(row)) << "row " << int(row);
        EXPECT_EQ(after->attributeRuns(row), before->attributeRuns(row)) << "row " << int(row);
    }
    EXPECT_EQ(after->cursorRow(), before->cursorRow());
    EXPECT_EQ(after->cursorColumn(), before->cursorColumn());
}

TEST_F(DosboxViewer, EscapeQuitsLeavingTheHeaderBarAndABlankBottomRowWithTheCursorAboveIt) {
    DosboxScript script;
    script.addFile("DOC.EXE", image())
        .setMode(0x03)
        .stuffKeys({keys::escape})
        .runProgram("DOC.EXE", "OUT.TXT")
        .saveScreen("SCREEN.BIN");
    DosboxRun run = runDosbox(script);
    ASSERT_TRUE(run.completed()) << run.failure();

    EXPECT_EQ(run.exitCode(0), 0);
    EXPECT_EQ(run.textFile("OUT.TXT"), std::string());
    std::optional<SavedScreen> screen = run.screen("SCREEN.BIN");
    ASSERT_TRUE(screen.has_value());
    EXPECT_EQ(screen->attributeRuns(0), "70*80") << screen->text();
    std::string title = sampleTitle;
    EXPECT_EQ(screen->textRow(0).find(title), (80 - title.size()) / 2) << "the title centred in the header bar";
    EXPECT_EQ(screen->textRow(24), blankRow(80)) << screen->text();
    EXPECT_EQ(screen->attributeRuns(24), "17*80");
    EXPECT_EQ(screen->cursorRow(), 23);
    EXPECT_EQ(screen->cursorColumn(), 0);
}

}  // namespace
}  // namespace lectern::dosbox

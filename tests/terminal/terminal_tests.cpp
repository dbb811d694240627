// lectern show in a tmux pane of 80x25: what a reader sees after each key, on the native core and on
// the x86 runner, compared with the screen the emulated PC holds after the same keys from a key
// script; leaving the viewer by Esc or a signal; what becomes of a document's command.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "frontend/terminal/glyphs.h"
#include "image/builder.h"
#include "image/prepared_document.h"
#include "image/reader.h"
#include "platform/pc/machine.h"
#include "platform/pc/native_run.h"
#include "tmux_pane.h"

namespace lectern::testing {
namespace {

using std::chrono::milliseconds;

constexpr int screenRows = 25;
constexpr milliseconds screenTimeout{5000};
// Long enough for more than two steps of the auto-scroll's start speed (8 ticks, 0.44 s).
constexpr milliseconds stillScreenPause{1200};

// A key as tmux names it and the keystroke a PC gives for it.
struct Key {
    const char* tmuxName;
    Keystroke keystroke;
};
const Key pageDown{"PgDn", {0x00, 0x51}};
const Key endKey{"End", {0x00, 0x4F}};
const Key homeKey{"Home", {0x00, 0x47}};
const Key findKey{"f", {'f', 0x21}};
const Key enterKey{"Enter", {0x0D, 0x1C}};
const Key functionKey1{"F1", {0x00, 0x3B}};
const Key escapeKey{"Escape", {0x1B, 0x01}};

std::string temporaryDirectory() {
    char pattern[] = "/tmp/lectern-terminal-XXXXXX";
    return mkdtemp(pattern) ? pattern : "/tmp";
}

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// 200 numbered lines, a line to search for and bookmark 1.
std::string navigationDocument() {
    std::string text;
    for (int line = 1; line <= 200; ++line) {
        if (line == 77)
            text += "Line 77 holds the needle we search for\n";
        else if (line == 120)
            text += "~#1Bookmark one is on line 120\n";
        else
            text += "Line " + std::to_string(line) + " of the navigation document\n";
    }
    return text;
}

// A document whose line 31 asks to run a command that leaves a mark.
std::string commandDocument(const std::string& marker) {
    std::string text;
    for (int line = 1; line <= 60; ++line)
        text += line == 31 ? "~/X{touch " + marker + "; echo the command ran}\n"
                           : "Line " + std::to_string(line) + " of the command document\n";
    return text;
}

// The screen the emulated PC holds once the viewer has read `keys` and waits for the next key, in
// the text tmux would show for it. The document is prepared as lectern build prepares it.
PaneText expectedScreen(const std::string& document, const std::string& title, const std::vector<Key>& keys) {
    Result<Preparation> prepared = prepareDocument(bytesOf(document), PreparationOptions{});
    EXPECT_TRUE(prepared);
    if (!prepared)
        return {};
    BuildOptions options;
    options.title = title;
    Result<BuiltImage, BuildError> built = buildImage(prepared.value().document.text, options);
    EXPECT_TRUE(built) << (built ? "" : built.error().fault);
    if (!built)
        return {};
    pc::Machine machine;
    EXPECT_TRUE(machine.setEnvironment({pc::defaultInterpreter}).ok());
    std::vector<pc::ScriptedKey> script;
    for (const Key& key : keys)
        script.push_back(pc::ScriptedKey{key.keystroke, 0});
    machine.setKeys(script);
    pc::runNative(machine, built.value().fileBytes);
    EXPECT_EQ(machine.runEnd(), pc::RunEnd::keysSpent) << machine.faultReason();
    PaneText screen;
    for (int row = 0; row < screenRows; ++row) {
        std::string line = terminal::utf8Text(machine.videoMemory().data() + row * pc::screenColumns * 2,
                                              pc::screenColumns, 2);
        line.erase(line.find_last_not_of(' ') + 1);
        screen.push_back(line);
    }
    return screen;
}

// The first rows of a capture, as many as the screen has (tmux may leave out empty ones at the end).
PaneText screenPart(PaneText text) {
    text.resize(screenRows);
    return text;
}

bool rowStartsWith(const PaneText& text, int row, const std::string& start) {
    return static_cast<int>(text.size()) > row && text[row].compare(0, start.size(), start) == 0;
}

bool contains(const PaneText& text, const std::string& part) { return joined(text).find(part) != std::string::npos; }

// The number after "Row=" in the footer, or -1.
int footerRow(const PaneText& text) {
    if (text.size() < screenRows)
        return -1;
    size_t at = text[screenRows - 1].find("Row=");
    return at == std::string::npos ? -1 : std::atoi(text[screenRows - 1].c_str() + at + 4);
}

// The number of the line shown in window row 1 ("Line 17 of ..."), or -1.
int topLineNumber(const PaneText& text) {
    return rowStartsWith(text, 1, "Line ") ? std::atoi(text[1].c_str() + 5) : -1;
}

// The shell command a pane runs: lectern show in the directory, and afterwards whether the terminal
// modes are as they were before and how lectern ended.
std::string showCommand(const std::string& directory, const std::string& arguments) {
    // The trap keeps the shell alive when Ctrl+C ends lectern (it ends a script otherwise).
    return "cd '" + directory + "' && trap : INT; printf 'before lectern\\n'; modes=$(stty -g); env LANG=C.UTF-8 "
           "TERM=tmux-256color '" LECTERN_BINARY "' show " + arguments +
           "; status=$?; [ \"$modes\" = \"$(stty -g)\" ] && echo terminal-modes-restored; "
           "echo lectern-exit=$status; sleep 60";
}

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override { directory = temporaryDirectory(); }
    void TearDown() override { std::system(("rm -rf '" + directory + "'").c_str()); }

    std::string writeDocument(const std::string& name, const std::string& text) const {
        std::ofstream(directory + "/" + name, std::ios::binary) << text;
        return directory + "/" + name;
    }

    // Sends the key and waits for the screen the key script gives after all keys so far.
    void pressAndExpect(TmuxPane& pane, const std::string& document, const std::string& title, std::vector<Key>& keys,
                        const Key& key, PaneText& shown) {
        keys.push_back(key);
        pane.sendKeys({key.tmuxName});
        expectScreen(pane, expectedScreen(document, title, keys), shown);
    }

    void expectScreen(TmuxPane& pane, const PaneText& expected, PaneText& shown) {
        bool same = pane.waitFor([&](const PaneText& text) { return screenPart(text) == expected; }, screenTimeout, shown);
        EXPECT_TRUE(same) << "expected:\n" << joined(expected) << "shown:\n" << joined(shown);
    }

    std::string directory;
};

// The bundled manual's first screen: the header with its title, 23 rows of text, the footer.
TEST_F(TerminalTest, showsTheSampleDocumentsFirstScreen) {
    const std::string sample = LECTERN_SAMPLE_DOCUMENT;
    if (!exists(sample))
        GTEST_SKIP() << "no sample document at " << sample;
    TmuxPane pane(showCommand(directory, "'" + sample + "'"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText expected = expectedScreen(readFile(sample), "MANUAL", {});
    PaneText shown;
    expectScreen(pane, expected, shown);
    EXPECT_NE(shown[0].find("MANUAL"), std::string::npos) << "the header bar holds the title";
    EXPECT_TRUE(std::any_of(shown.begin() + 1, shown.begin() + 24, [](const std::string& row) { return !row.empty(); }))
        << "the window shows the document";
    EXPECT_NE(shown[24].find("0001"), std::string::npos) << "the footer bar shows the position";
}

// The same keys on both runners give the screens the key script gives.
class NavigationTest : public TerminalTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NavigationTest, pagesJumpsSearchesAndFollowsBookmarks) {
    const std::string document = navigationDocument();
    writeDocument("navigation.txt", document);
    TmuxPane pane(showCommand(directory, std::string(GetParam()) + " navigation.txt"), 80, 25);
    ASSERT_TRUE(pane.started());
    const std::string title = "NAVIGATION";
    std::vector<Key> keys;
    PaneText shown;
    expectScreen(pane, expectedScreen(document, title, keys), shown);
    EXPECT_TRUE(rowStartsWith(shown, 1, "Line 1 of"));

    pressAndExpect(pane, document, title, keys, pageDown, shown);
    EXPECT_TRUE(rowStartsWith(shown, 1, "Line 24 of"));
    pressAndExpect(pane, document, title, keys, endKey, shown);
    EXPECT_TRUE(rowStartsWith(shown, 23, "Line 200 of"));
    pressAndExpect(pane, document, title, keys, homeKey, shown);

    // F, the text, Enter: the search prompt takes the text from the terminal.
    pane.sendKeys({"f"});
    keys.push_back(findKey);
    for (char character : std::string("needle")) {
        pane.type(std::string(1, character));
        keys.push_back(Key{"", {static_cast<uint8_t>(character), 0}});
    }
    // The scan codes of the typed letters do not matter to the field; the key script's zeros stand
    // for them.
    pressAndExpect(pane, document, title, keys, enterKey, shown);
    EXPECT_TRUE(rowStartsWith(shown, 1, "Line 77 holds the needle"));

    pressAndExpect(pane, document, title, keys, functionKey1, shown);
    EXPECT_TRUE(rowStartsWith(shown, 1, "Bookmark one is on line 120"));
}

TEST_P(NavigationTest, scrollsByItselfUntilAKeyStopsIt) {
    writeDocument("navigation.txt", navigationDocument());
    TmuxPane pane(showCommand(directory, std::string(GetParam()) + " navigation.txt"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown))
        << joined(shown);

    for (const char* startKey : {"C-s", "M-s"}) {
        int topBefore = topLineNumber(shown);
        pane.sendKeys({startKey});
        EXPECT_TRUE(pane.waitFor([&](const PaneText& text) { return topLineNumber(text) >= topBefore + 2; },
                                 screenTimeout, shown))
            << startKey << " starts the scroll:\n" << joined(shown);
        // x is no command key: it only stops the scroll, and the footer then shows where it stopped.
        pane.sendKeys({"x"});
        EXPECT_TRUE(pane.waitFor([](const PaneText& text) { return footerRow(text) == topLineNumber(text); },
                                 screenTimeout, shown))
            << joined(shown);
        PaneText stopped = shown;
        std::this_thread::sleep_for(stillScreenPause);
        EXPECT_EQ(screenPart(pane.capture()), screenPart(stopped)) << startKey << ": the scroll stopped";
    }
}

INSTANTIATE_TEST_SUITE_P(Runners, NavigationTest, ::testing::Values("", "--emulate"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).empty() ? "nativeCore" : "x86Runner";
                         });

// However the viewer ends, the shell's screen and the terminal modes come back.
struct Leaving {
    const char* name;
    std::function<void(TmuxPane&)> end;
    int exitStatus;
};

class LeavingTest : public TerminalTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(LeavingTest, restoresTheTerminal) {
    writeDocument("navigation.txt", navigationDocument());
    TmuxPane pane(showCommand(directory, "navigation.txt"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown))
        << joined(shown);
    GetParam().end(pane);
    const std::string exitLine = "lectern-exit=" + std::to_string(GetParam().exitStatus);
    EXPECT_TRUE(pane.waitFor([&](const PaneText& text) { return contains(text, exitLine); }, screenTimeout, shown))
        << joined(shown);
    EXPECT_TRUE(rowStartsWith(shown, 0, "before lectern")) << "the shell's screen is back:\n" << joined(shown);
    EXPECT_TRUE(contains(shown, "terminal-modes-restored")) << joined(shown);
    EXPECT_FALSE(contains(shown, "NAVIGATION")) << joined(shown);
}

// Sends the signal to the pane's lectern.
void signalLectern(TmuxPane& pane, int signalNumber) {
    int lectern = childNamed(pane.processId(), "lectern");
    ASSERT_GT(lectern, 0) << "no lectern runs in the pane";
    kill(lectern, signalNumber);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, LeavingTest,
    ::testing::Values(
        Leaving{"escape", [](TmuxPane& pane) { pane.sendKeys({"Escape"}); }, 0},
        Leaving{"controlC", [](TmuxPane& pane) { pane.sendKeys({"C-c"}); }, 128 + SIGINT},
        Leaving{"sigterm", [](TmuxPane& pane) { signalLectern(pane, SIGTERM); }, 128 + SIGTERM},
        Leaving{"sighup", [](TmuxPane& pane) { signalLectern(pane, SIGHUP); }, 128 + SIGHUP},
        Leaving{"crash", [](TmuxPane& pane) { signalLectern(pane, SIGSEGV); }, 128 + SIGSEGV}),
    [](const ::testing::TestParamInfo<Leaving>& info) { return info.param.name; });

TEST_F(TerminalTest, runsNoCommandWithoutLeave) {
    const std::string marker = directory + "/command-ran";
    const std::string document = commandDocument(marker);
    writeDocument("commands.txt", document);
    TmuxPane pane(showCommand(directory, "commands.txt"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown));
    pane.sendKeys({"PgDn"});
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return contains(text, "Press any key to continue......."); },
                             screenTimeout, shown))
        << joined(shown);
    EXPECT_TRUE(contains(shown, "touch " + marker + "; echo the command ran")) << "the command is shown:\n" << joined(shown);
    EXPECT_TRUE(contains(shown, "It was not run")) << joined(shown);
    for (const std::string& row : shown)
        EXPECT_NE(row, "the command ran") << "no output of the command shows";
    EXPECT_FALSE(exists(marker));
    // A key goes back to the top of the document, as after a command.
    pane.sendKeys({"Enter"});
    EXPECT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown))
        << joined(shown);
    EXPECT_FALSE(exists(marker));
}

TEST_F(TerminalTest, runsTheCommandInTheTerminalWhenAllowed) {
    const std::string marker = directory + "/command-ran";
    writeDocument("commands.txt", commandDocument(marker));
    TmuxPane pane(showCommand(directory, "--allow-commands commands.txt"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown));
    pane.sendKeys({"PgDn"});
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return contains(text, "Press any key to continue......."); },
                             screenTimeout, shown))
        << joined(shown);
    EXPECT_TRUE(rowStartsWith(shown, 0, "the command ran")) << "the command had a cleared screen:\n" << joined(shown);
    EXPECT_TRUE(exists(marker));
    pane.sendKeys({"Enter"});
    EXPECT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown))
        << joined(shown);
}

TEST_F(TerminalTest, refusesADamagedExecutableAndLeavesTheTerminalAlone) {
    Result<BuiltImage, BuildError> built = buildImage(bytesOf(navigationDocument()), BuildOptions{});
    ASSERT_TRUE(built);
    std::vector<uint8_t> damaged = built.value().fileBytes;
    damaged.resize(damaged.size() - 10);
    writeDocument("DAMAGED.EXE", std::string(damaged.begin(), damaged.end()));
    TmuxPane pane(showCommand(directory, "DAMAGED.EXE"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    EXPECT_TRUE(pane.waitFor([](const PaneText& text) { return contains(text, "lectern-exit=1"); }, screenTimeout, shown))
        << joined(shown);
    EXPECT_TRUE(rowStartsWith(shown, 0, "before lectern")) << joined(shown);
    EXPECT_TRUE(rowStartsWith(shown, 1, "lectern: error: DAMAGED.EXE: truncated")) << joined(shown);
    EXPECT_TRUE(contains(shown, "terminal-modes-restored")) << joined(shown);
}

// An image whose code is not this build's (an older lectern, a patched one) runs its own code on the
// x86 runner. Here the image's own copy of the name it looks for in the environment is changed, so
// its code finds no command interpreter and runs no command, which the native core would not do.
TEST_F(TerminalTest, runsAnotherFixedPartsOwnCode) {
    const std::string marker = directory + "/command-ran";
    Result<BuiltImage, BuildError> built = buildImage(bytesOf(commandDocument(marker)), BuildOptions{"OTHER", {}, {}});
    ASSERT_TRUE(built);
    std::vector<uint8_t> file = built.value().fileBytes;
    const std::string variable = "COMSPEC=";
    auto found = std::search(file.begin(), file.end(), variable.begin(), variable.end());
    ASSERT_NE(found, file.end()) << "the viewer's code no longer holds the name; the test needs another patch";
    found[6] = 'X';
    Result<ImageFile> image = readImage(file);
    ASSERT_TRUE(image);
    ASSERT_FALSE(image.value().matchesEmbeddedFixedPart);
    writeDocument("OTHER.EXE", std::string(file.begin(), file.end()));

    TmuxPane pane(showCommand(directory, "OTHER.EXE"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown))
        << joined(shown);
    pane.sendKeys({"PgDn"});
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return contains(text, "Press any key to continue......."); },
                             screenTimeout, shown))
        << joined(shown);
    EXPECT_FALSE(contains(shown, "The document asked to run")) << "no EXEC was made:\n" << joined(shown);
}

TEST_F(TerminalTest, asksForALargerTerminalUntilItIsResized) {
    writeDocument("navigation.txt", navigationDocument());
    TmuxPane pane(showCommand(directory, "navigation.txt"), 60, 20);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    EXPECT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 0, "Make the terminal at least 80x25"); },
                             screenTimeout, shown))
        << joined(shown);
    pane.resize(100, 30);
    EXPECT_TRUE(pane.waitFor(
        [](const PaneText& text) {
            return rowStartsWith(text, 1, "Line 1 of") && text.size() >= 25 && footerRow(text) == 1;
        },
        screenTimeout, shown))
        << "a larger terminal shows the screen at its top-left:\n" << joined(shown);
}

}  // namespace
}  // namespace lectern::testing

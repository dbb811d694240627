// lectern show in a tmux pane of 80x25: what a reader sees after each key, on the native core and on
// the x86 runner, compared with the screen the emulated PC holds after the same keys from a key
// script; leaving the viewer by Esc or a signal; what becomes of a document's command.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "base/hex_text.h"
#include "frontend/common/glyphs.h"
#include "frontend/common/palette.h"
#include "image/builder.h"
#include "image/reader.h"
#include "platform/native/run.h"
#include "platform/pc/machine.h"
#include "support/documents.h"
#include "text/prepared_document.h"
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

std::vector<std::string> split(const std::string& lines) {
    std::vector<std::string> parts;
    std::istringstream stream(lines);
    for (std::string line; std::getline(stream, line);)
        parts.push_back(line);
    return parts;
}

// A document whose line 31 asks to run a command that leaves a mark.
std::string commandDocument(const std::string& marker) {
    std::string text;
    for (int line = 1; line <= 60; ++line)
        text += line == 31 ? "~/X{touch " + marker + "; echo the command ran}\n"
                           : "Line " + std::to_string(line) + " of the command document\n";
    return text;
}

// The video memory of the emulated PC once the viewer has read `keys` and waits for the next key.
// The document is prepared as lectern build prepares it.
std::vector<uint8_t> viewerScreen(const std::string& document, const std::string& title, const std::vector<Key>& keys) {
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
    EXPECT_TRUE(machine.setEnvironment({pc::defaultInterpreter}));
    std::vector<pc::ScriptedKey> script;
    for (const Key& key : keys)
        script.push_back(pc::ScriptedKey{key.keystroke, 0});
    machine.setKeys(script);
    pc::runNative(machine, built.value().fileBytes);
    EXPECT_EQ(machine.runEnd(), pc::RunEnd::keysSpent) << machine.faultReason();
    const uint8_t* cells = machine.videoMemory().data();
    return std::vector<uint8_t>(cells, cells + pc::screenCells * 2);
}

// The screen the viewer shows after `keys`, in the text tmux would show for it.
PaneText expectedScreen(const std::string& document, const std::string& title, const std::vector<Key>& keys) {
    std::vector<uint8_t> cells = viewerScreen(document, title, keys);
    if (cells.empty())
        return {};
    PaneText screen;
    for (int row = 0; row < screenRows; ++row) {
        std::string line = common::utf8Text(cells.data() + row * pc::screenColumns * 2, pc::screenColumns, 2);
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

// The footer's position fields, "Row=0001,Col=001", or "" when it holds none.
std::string footerPosition(const PaneText& text) {
    if (text.size() < screenRows)
        return "";
    size_t at = text[screenRows - 1].find("Row=");
    return at == std::string::npos ? "" : text[screenRows - 1].substr(at, 16);
}

// The number of the line shown in window row 1 ("Line 17 of ..."), or -1.
int topLineNumber(const PaneText& text) {
    return rowStartsWith(text, 1, "Line ") ? std::atoi(text[1].c_str() + 5) : -1;
}

// The shell command a pane runs: lectern show in the directory, and afterwards whether the terminal
// modes are as they were before and how lectern ended. `feed` goes before lectern in a pipeline
// ("cat doc.txt | "); `environment` adds variables or takes the place of those set here.
std::string showCommand(const std::string& directory, const std::string& arguments, const std::string& feed = "",
                        const std::string& environment = "") {
    // The trap keeps the shell alive when Ctrl+C ends lectern (it ends a script otherwise).
    return "cd '" + directory + "' && trap : INT; printf 'before lectern\\n'; modes=$(stty -g); " + feed +
           "env LANG=C.UTF-8 TERM=tmux-256color " + environment + " '" LECTERN_BINARY "' show " + arguments +
           "; status=$?; [ \"$modes\" = \"$(stty -g)\" ] && echo terminal-modes-restored; "
           "echo lectern-exit=$status; sleep 60";
}

// A question takes no key typed in its first moment: the reader answers once it has been read.
constexpr milliseconds questionReadingTime{400};
void answerQuestion(TmuxPane& pane, const std::string& key) {
    std::this_thread::sleep_for(questionReadingTime + milliseconds(200));
    pane.sendKeys({key});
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

    // A pane that shows the navigation document, waiting at its first line; `feed` and `environment`
    // as for showCommand.
    std::unique_ptr<TmuxPane> showNavigation(const std::string& arguments, PaneText& shown,
                                             const std::string& feed = "", const std::string& environment = "") {
        writeDocument("navigation.txt", navigationDocument());
        auto pane = std::make_unique<TmuxPane>(showCommand(directory, arguments, feed, environment), 80, 25);
        EXPECT_TRUE(pane->started());
        EXPECT_TRUE(pane->waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); },
                                  screenTimeout, shown))
            << joined(shown);
        return pane;
    }

    void expectScreen(TmuxPane& pane, const PaneText& expected, PaneText& shown) {
        bool same =
            pane.waitFor([&](const PaneText& text) { return screenPart(text) == expected; }, screenTimeout, shown);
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
    EXPECT_EQ(shown[0].find("MANUAL"), (80u - 6) / 2) << "the header bar holds the title, centred";
    EXPECT_TRUE(std::any_of(shown.begin() + 1, shown.begin() + 24, [](const std::string& row) { return !row.empty(); }))
        << "the window shows the document";
    EXPECT_EQ(footerPosition(shown), "Row=0001,Col=001");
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
    EXPECT_EQ(shown[0].find(title), (80u - title.size()) / 2);
    EXPECT_EQ(footerPosition(shown), "Row=0001,Col=001");

    pressAndExpect(pane, document, title, keys, pageDown, shown);
    EXPECT_TRUE(rowStartsWith(shown, 1, "Line 24 of"));
    EXPECT_EQ(footerPosition(shown), "Row=0024,Col=001");
    pressAndExpect(pane, document, title, keys, endKey, shown);
    EXPECT_TRUE(rowStartsWith(shown, 1, "Line 178 of"));
    EXPECT_TRUE(rowStartsWith(shown, 23, "Line 200 of"));
    EXPECT_EQ(footerPosition(shown), "Row=0178,Col=001");
    pressAndExpect(pane, document, title, keys, homeKey, shown);
    EXPECT_TRUE(rowStartsWith(shown, 1, "Line 1 of"));
    EXPECT_EQ(footerPosition(shown), "Row=0001,Col=001");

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
    EXPECT_EQ(footerPosition(shown), "Row=0077,Col=001");

    pressAndExpect(pane, document, title, keys, functionKey1, shown);
    EXPECT_TRUE(rowStartsWith(shown, 1, "Bookmark one is on line 120"));
    EXPECT_EQ(footerPosition(shown), "Row=0120,Col=001");
}

TEST_P(NavigationTest, scrollsByItselfUntilAKeyStopsIt) {
    writeDocument("navigation.txt", navigationDocument());
    TmuxPane pane(showCommand(directory, std::string(GetParam()) + " navigation.txt"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    ASSERT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown))
        << joined(shown);

    for (const char* startKey : {"C-s", "M-s"}) {
        int topBefore = topLineNumber(shown);
        pane.sendKeys({startKey});
        EXPECT_TRUE(pane.waitFor([&](const PaneText& text) { return topLineNumber(text) >= topBefore + 2; },
                                 screenTimeout, shown))
            << startKey << " starts the scroll:\n"
            << joined(shown);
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
    ASSERT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown))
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
    ::testing::Values(Leaving{"escape", [](TmuxPane& pane) { pane.sendKeys({"Escape"}); }, 0},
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
    ASSERT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown));
    pane.sendKeys({"PgDn"});
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return contains(text, "Press any key to continue......."); },
                             screenTimeout, shown))
        << joined(shown);
    EXPECT_TRUE(contains(shown, "touch " + marker + "; echo the command ran")) << "the command is shown:\n"
                                                                               << joined(shown);
    EXPECT_TRUE(contains(shown, "It was not run")) << joined(shown);
    for (const std::string& row : shown)
        EXPECT_NE(row, "the command ran") << "no output of the command shows";
    EXPECT_FALSE(exists(marker));
    // A key goes back to the top of the document, as after a command.
    pane.sendKeys({"Enter"});
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown))
        << joined(shown);
    EXPECT_FALSE(exists(marker));
}

TEST_F(TerminalTest, runsTheCommandInTheTerminalWhenAllowed) {
    const std::string marker = directory + "/command-ran";
    writeDocument("commands.txt", commandDocument(marker));
    TmuxPane pane(showCommand(directory, "--allow-commands commands.txt"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    ASSERT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown));
    pane.sendKeys({"PgDn"});
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return contains(text, "Press any key to continue......."); },
                             screenTimeout, shown))
        << joined(shown);
    EXPECT_TRUE(rowStartsWith(shown, 0, "the command ran")) << "the command had a cleared screen:\n" << joined(shown);
    EXPECT_TRUE(exists(marker));
    pane.sendKeys({"Enter"});
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown))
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
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return contains(text, "lectern-exit=1"); }, screenTimeout, shown))
        << joined(shown);
    EXPECT_TRUE(rowStartsWith(shown, 0, "before lectern")) << joined(shown);
    EXPECT_TRUE(rowStartsWith(shown, 1, "lectern: error: DAMAGED.EXE: truncated")) << joined(shown);
    EXPECT_TRUE(contains(shown, "terminal-modes-restored")) << joined(shown);
}

// Images another builder could make are shown: a whole number of pages whose last one is counted
// as 0 (DOS takes that for a full page), and a banner worded otherwise.
TEST_F(TerminalTest, showsAnImageOfWholePagesWithAnotherBannerWording) {
    // One line adds its text, its CR LF and a LineTable entry to the empty document's image.
    Result<BuiltImage, BuildError> empty = buildImage({}, BuildOptions{});
    ASSERT_TRUE(empty);
    const std::string line((512 - (empty.value().fileBytes.size() + 4) % 512) % 512, 'x');
    Result<BuiltImage, BuildError> built = buildImage(bytesOf(line + "\n"), BuildOptions{});
    ASSERT_TRUE(built);
    std::vector<uint8_t> file = built.value().fileBytes;
    ASSERT_EQ(file.size() % 512, 0u);
    file[2] = file[3] = 0;
    std::string toolLine = "Lectern v1.0";
    toolLine.resize(bannerToolLineWidth, ' ');
    std::copy(toolLine.begin(), toolLine.end(), file.begin() + mzHeaderSize + bannerOffset - imageOrigin);
    writeDocument("PAGES.EXE", std::string(file.begin(), file.end()));
    TmuxPane pane(showCommand(directory, "PAGES.EXE"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    EXPECT_TRUE(pane.waitFor([&](const PaneText& text) { return rowStartsWith(text, 1, line.substr(0, 80)); },
                             screenTimeout, shown))
        << joined(shown);
    EXPECT_EQ(footerPosition(shown), "Row=0001,Col=001");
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
    ASSERT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown))
        << joined(shown);
    pane.sendKeys({"PgDn"});
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return contains(text, "Press any key to continue......."); },
                             screenTimeout, shown))
        << joined(shown);
    EXPECT_FALSE(contains(shown, "The document asked to run")) << "no EXEC was made:\n" << joined(shown);
}

// ---- Images whose code is not this lectern's: patched over the start-up that the entry stub calls.

// The entry stub's call (E8 and a 16-bit displacement, at 0104h) names where the viewer's code starts.
constexpr uint16_t stubCallOffset = 0x104;
constexpr size_t imageToFile = 0xC0;  // image offset X lies at file offset X - C0h

std::vector<uint8_t> patchedImage(const std::function<std::vector<uint8_t>(uint16_t start)>& code) {
    Result<BuiltImage, BuildError> built = buildImage(bytesOf(navigationDocument()), BuildOptions{});
    EXPECT_TRUE(built);
    std::vector<uint8_t> file = built ? built.value().fileBytes : std::vector<uint8_t>{};
    if (file.size() < 0x200 || file[stubCallOffset - imageToFile] != 0xE8)
        return {};
    uint16_t displacement =
        static_cast<uint16_t>(file[stubCallOffset + 1 - imageToFile] | file[stubCallOffset + 2 - imageToFile] << 8);
    uint16_t start = static_cast<uint16_t>(stubCallOffset + 3 + displacement);
    std::vector<uint8_t> bytes = code(start);
    std::copy(bytes.begin(), bytes.end(), file.begin() + (start - imageToFile));
    return file;
}

void addWord(std::vector<uint8_t>& code, uint16_t word) {
    code.push_back(static_cast<uint8_t>(word));
    code.push_back(static_cast<uint8_t>(word >> 8));
}

// For each name: create it (INT 21h 3Ch), write one byte to it and close it; then exit. The names
// follow the code.
std::vector<uint8_t> createEach(uint16_t start, const std::vector<std::string>& names) {
    constexpr size_t perName = 25;
    constexpr size_t exitBytes = 5;
    std::vector<uint8_t> code;
    uint16_t name = static_cast<uint16_t>(start + perName * names.size() + exitBytes);
    for (const std::string& text : names) {
        code.push_back(0xBA);  // mov dx, name
        addWord(code, name);
        code.insert(code.end(), {0x31, 0xC9, 0xB4, 0x3C, 0xCD, 0x21});  // xor cx,cx; mov ah,3Ch; int 21h
        code.insert(code.end(), {0x72, 0x0E});                          // jc to the next name
        code.insert(code.end(), {0x89, 0xC3, 0xB4, 0x40, 0xB9, 0x01, 0x00, 0xCD, 0x21});  // write 1 byte at DS:DX
        code.insert(code.end(), {0xB4, 0x3E, 0xCD, 0x21});                                // close
        code.insert(code.end(), {0x90});
        name = static_cast<uint16_t>(name + text.size() + 1);
    }
    code.insert(code.end(), {0xB8, 0x00, 0x4C, 0xCD, 0x21});  // exit with code 0
    for (const std::string& text : names) {
        code.insert(code.end(), text.begin(), text.end());
        code.push_back(0);
    }
    return code;
}

std::vector<std::string> directoryListing(const std::string& directory) {
    std::vector<std::string> names = split(outputOf({"ls", "-A", directory}));
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(TerminalTest, keepsAnImagesOwnCodeToPlainNamesInTheDirectory) {
    mkdir((directory + "/inner").c_str(), 0755);
    const std::string outside = directory + "/outside.txt";
    std::ofstream(outside) << "outside";
    symlink(outside.c_str(), (directory + "/inner/LINK.TXT").c_str());
    std::vector<uint8_t> image = patchedImage([&](uint16_t start) {
        return createEach(start, {directory + "/inner/ABS.TXT", "../UP.TXT", "LINK.TXT", "PLAIN.TXT"});
    });
    ASSERT_FALSE(image.empty()) << "the entry stub no longer calls the start-up the way this test patches";
    writeDocument("inner/PATCHED.EXE", std::string(image.begin(), image.end()));
    std::vector<std::string> expected = directoryListing(directory + "/inner");
    expected.push_back("PLAIN.TXT");  // the one plain name, which shows that the code ran
    std::sort(expected.begin(), expected.end());
    // Given the directory as its drive; by default it would write into one in memory.
    TmuxPane pane(showCommand(directory + "/inner", "PATCHED.EXE --files ."), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return contains(text, "lectern-exit=0"); }, screenTimeout, shown))
        << joined(shown);
    EXPECT_EQ(directoryListing(directory + "/inner"), expected);
    EXPECT_FALSE(exists(directory + "/UP.TXT"));
    EXPECT_EQ(readFile(outside), "outside") << "nothing was written through the link";
}

// ---- What foreign code may change on the host: its drive, its questions, its printing.

// A pane that shows an image patched with `code`, from `directory`, its stderr kept in errors.txt
// there; `environment` as for showCommand.
std::unique_ptr<TmuxPane> showPatched(const std::string& directory, const std::vector<uint8_t>& image,
                                      const std::string& arguments = "", const std::string& environment = "") {
    std::ofstream(directory + "/PATCHED.EXE", std::ios::binary) << std::string(image.begin(), image.end());
    return std::make_unique<TmuxPane>(
        showCommand(directory, "PATCHED.EXE " + arguments + " 2>'" + directory + "/errors.txt'", "", environment), 80,
        25);
}

// Creates the name that follows the code and writes 60 KB to it again and again, whatever DOS
// answers: a loop that makes no keyboard call.
std::vector<uint8_t> writeForever(uint16_t start, const std::string& name) {
    constexpr uint8_t codeBytes = 22;
    std::vector<uint8_t> code = {0xBA};  // mov dx, name
    addWord(code, static_cast<uint16_t>(start + codeBytes));
    code.insert(code.end(), {0x31, 0xC9, 0xB4, 0x3C, 0xCD, 0x21, 0x89, 0xC3});        // create; mov bx, ax
    code.insert(code.end(), {0xB4, 0x40, 0xB9, 0x00, 0xF0, 0x31, 0xD2, 0xCD, 0x21});  // write F000h bytes from DS:0
    code.insert(code.end(), {0xEB, 0xF5});                                            // and again
    code.insert(code.end(), name.begin(), name.end());
    code.push_back(0);
    return code;
}

// Creates and closes a new name again and again: the last two letters of "F0000000" counted up as a
// word, so that many of the names are ones DOS takes.
std::vector<uint8_t> createForever(uint16_t start) {
    constexpr uint8_t codeBytes = 23;
    const uint16_t name = static_cast<uint16_t>(start + codeBytes);
    std::vector<uint8_t> code = {0xFF, 0x06};  // inc word [name + 6]
    addWord(code, static_cast<uint16_t>(name + 6));
    code.push_back(0xBA);  // mov dx, name
    addWord(code, name);
    code.insert(code.end(), {0x31, 0xC9, 0xB4, 0x3C, 0xCD, 0x21, 0x72, 0xF1});  // create; jc to the start
    code.insert(code.end(), {0x89, 0xC3, 0xB4, 0x3E, 0xCD, 0x21, 0xEB, 0xE9});  // close; to the start
    const std::string text = "F0000000";
    code.insert(code.end(), text.begin(), text.end());
    code.push_back(0);
    return code;
}

// Files that other tools pick up (make reads makefile before Makefile, python imports json.py from
// the script's directory, rm * takes -rf for an option) stay in the drive in memory unless the
// reader gives the program a directory; there they are kept in upper case.
TEST_F(TerminalTest, keepsForeignFilesOffTheHostUnlessGivenADirectory) {
    const std::vector<std::string> names = {"makefile", "json.py", "-rf"};
    std::vector<uint8_t> image = patchedImage([&](uint16_t start) { return createEach(start, names); });
    ASSERT_FALSE(image.empty()) << "the entry stub no longer calls the start-up the way this test patches";
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "--files OUT" : "the drive in memory");
        std::vector<std::string> before = directoryListing(directory);
        std::unique_ptr<TmuxPane> pane = showPatched(directory, image, kept ? "--files OUT" : "");
        ASSERT_TRUE(pane->started());
        PaneText shown;
        EXPECT_TRUE(
            pane->waitFor([](const PaneText& text) { return contains(text, "lectern-exit=0"); }, screenTimeout, shown))
            << joined(shown);
        const std::string errors = readFile(directory + "/errors.txt");
        std::vector<std::string> after = directoryListing(directory);
        after.erase(std::remove(after.begin(), after.end(), "errors.txt"), after.end());
        before.erase(std::remove(before.begin(), before.end(), "errors.txt"), before.end());
        if (!kept) {
            before.push_back("PATCHED.EXE");
            std::sort(before.begin(), before.end());
            EXPECT_EQ(after, before) << "nothing new beside the program";
            for (const char* name : {"MAKEFILE", "JSON.PY", "-RF"})
                EXPECT_NE(
                    errors.find("lectern: the program wrote \"" + std::string(name) + "\" (1 byte); it was not kept"),
                    std::string::npos)
                    << errors;
            EXPECT_NE(errors.find("lectern show --files DIR"), std::string::npos) << errors;
        } else {
            EXPECT_EQ(directoryListing(directory + "/OUT"), (std::vector<std::string>{"-RF", "JSON.PY", "MAKEFILE"}));
            EXPECT_NE(errors.find("lectern: wrote 1 byte to \"MAKEFILE\""), std::string::npos) << errors;
        }
    }
}

// How tmux shows a cell: its colours as the 256-colour SGR parameters that set them ("5;N;", the
// basic colours 30-37, 90-97, 40-47 and 100-107 read as their numbers; "" for the terminal's own)
// and whether it is in reverse video.
struct CellLook {
    std::string foreground;
    std::string background;
    bool reverse = false;
    bool operator==(const CellLook& other) const {
        return foreground == other.foreground && background == other.background && reverse == other.reverse;
    }
};

std::ostream& operator<<(std::ostream& out, const CellLook& look) {
    return out << "{fg " << look.foreground << ", bg " << look.background << (look.reverse ? ", reverse}" : "}");
}

// The look of every cell a capture with colours holds, row by row. tmux writes only the changes, and
// carries the rendition from the end of one row into the next; the blanks it drops at the end of a
// row are not there.
std::string paletteColour(int number) { return "5;" + std::to_string(number) + ";"; }

std::vector<std::vector<CellLook>> cellLooks(const PaneText& coloured) {
    std::vector<std::vector<CellLook>> looks;
    CellLook look;
    for (const std::string& row : coloured) {
        looks.emplace_back();
        for (size_t index = 0; index < row.size();) {
            if (row[index] == '\x1b' && index + 1 < row.size() && row[index + 1] == '[') {
                size_t end = row.find_first_not_of("0123456789;:", index + 2);
                if (end == std::string::npos)
                    break;
                if (row[end] == 'm') {
                    std::vector<std::string> parameters;
                    std::stringstream list(row.substr(index + 2, end - index - 2));
                    for (std::string parameter; std::getline(list, parameter, ';');)
                        parameters.push_back(parameter);
                    if (parameters.empty())
                        parameters.push_back("0");
                    for (size_t p = 0; p < parameters.size(); ++p) {
                        int value = parameters[p].empty() ? 0 : std::atoi(parameters[p].c_str());
                        if (value == 0) {
                            look = CellLook{};
                        } else if (value == 7 || value == 27) {
                            look.reverse = value == 7;
                        } else if ((value == 38 || value == 48) && p + 1 < parameters.size()) {
                            size_t count = parameters[p + 1] == "5" ? 2 : 4;
                            std::string colour;
                            for (size_t q = p + 1; q <= p + count && q < parameters.size(); ++q)
                                colour += parameters[q] + ";";
                            (value == 38 ? look.foreground : look.background) = colour;
                            p += count;
                        } else if (value == 39) {
                            look.foreground.clear();
                        } else if (value == 49) {
                            look.background.clear();
                        } else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97)) {
                            look.foreground = paletteColour(value % 10 + (value >= 90 ? 8 : 0));
                        } else if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107)) {
                            look.background = paletteColour(value % 10 + (value >= 100 ? 8 : 0));
                        }
                    }
                }
                index = end + 1;
                continue;
            }
            if ((static_cast<unsigned char>(row[index]) & 0xC0) != 0x80)
                looks.back().push_back(look);
            ++index;
        }
    }
    return looks;
}

// A program that blacks out the prompt row before the question cannot hide it, a key typed as soon
// as the question shows (the program may have asked for one) does not answer it, and Esc at the
// question ends the program before it goes on to its next name.
TEST_F(TerminalTest, asksForeignCodesQuestionLegiblyAndTakesNoHastyAnswer) {
    mkdir((directory + "/OUT").c_str(), 0755);
    std::ofstream(directory + "/OUT/MAKEFILE") << "all:\n\techo the project's own\n";
    std::vector<uint8_t> image = patchedImage([](uint16_t start) {
        // Row 24 blank and black on black, then the create.
        std::vector<uint8_t> code = {0xB8, 0x00, 0xB8, 0x8E, 0xC0, 0xBF, 0x00, 0x0F, 0xB9,
                                     0x50, 0x00, 0xB8, 0x20, 0x00, 0xFC, 0xF3, 0xAB};
        std::vector<uint8_t> create = createEach(static_cast<uint16_t>(start + code.size()), {"MAKEFILE", "PLANTED"});
        code.insert(code.end(), create.begin(), create.end());
        return code;
    });
    ASSERT_FALSE(image.empty());
    std::unique_ptr<TmuxPane> pane = showPatched(directory, image, "--files OUT");
    ASSERT_TRUE(pane->started());
    const std::string question = "The program asks: MAKEFILE exists: replace it? (Y/N)";
    PaneText shown;
    ASSERT_TRUE(
        pane->waitFor([&](const PaneText& text) { return rowStartsWith(text, 24, question); }, screenTimeout, shown))
        << joined(shown);
    pane->sendKeys({"y"});
    PaneText coloured = pane->captureWithColours();
    ASSERT_GE(coloured.size(), 25u);
    const CellLook look = cellLooks(coloured)[24].at(4);
    EXPECT_NE(look.foreground, look.background) << "the question is legible: " << coloured[24];
    std::this_thread::sleep_for(questionReadingTime + milliseconds(400));
    EXPECT_TRUE(rowStartsWith(pane->capture(), 24, question)) << "the hasty Y answered nothing";
    answerQuestion(*pane, "Escape");
    EXPECT_TRUE(
        pane->waitFor([](const PaneText& text) { return contains(text, "lectern-exit=0"); }, screenTimeout, shown))
        << joined(shown);
    EXPECT_EQ(readFile(directory + "/OUT/MAKEFILE"), "all:\n\techo the project's own\n");
    EXPECT_FALSE(exists(directory + "/OUT/PLANTED")) << "the run ended at the question";
}

// The question borrows the prompt row and hands it back as the program left it, even to a program
// that goes on without drawing: here one that writes its own prompt row, creates a name that exists
// and then only waits for a key.
TEST_F(TerminalTest, givesThePromptRowBackToForeignCodeAfterTheAnswer) {
    for (const char* key : {"n", "Y"}) {
        SCOPED_TRACE(key);
        mkdir((directory + "/OUT").c_str(), 0755);
        std::ofstream(directory + "/OUT/MAKEFILE") << "kept";
        std::vector<uint8_t> image = patchedImage([](uint16_t start) {
            // Row 24 full of "P" in yellow on blue, straight into video memory.
            std::vector<uint8_t> code = {0xB8, 0x00, 0xB8, 0x8E, 0xC0, 0xBF, 0x00, 0x0F, 0xB9,
                                         0x50, 0x00, 0xB8, 0x50, 0x1E, 0xFC, 0xF3, 0xAB};
            const size_t nameWord = code.size() + 1;
            code.insert(code.end(), {0xBA, 0x00, 0x00});                                      // mov dx, name
            code.insert(code.end(), {0x31, 0xC9, 0xB4, 0x3C, 0xCD, 0x21, 0x72, 0x0D});        // create; jc to the wait
            code.insert(code.end(), {0x89, 0xC3, 0xB4, 0x40, 0xB9, 0x00, 0x00, 0xCD, 0x21});  // write nothing
            code.insert(code.end(), {0xB4, 0x3E, 0xCD, 0x21});                                // close
            code.insert(code.end(), {0x32, 0xE4, 0xCD, 0x16});                                // wait for a key
            code.insert(code.end(), {0xB8, 0x00, 0x4C, 0xCD, 0x21});                          // exit with code 0
            const auto name = static_cast<uint16_t>(start + code.size());
            code[nameWord] = static_cast<uint8_t>(name);
            code[nameWord + 1] = static_cast<uint8_t>(name >> 8);
            const std::string text = "MAKEFILE";
            code.insert(code.end(), text.begin(), text.end());
            code.push_back(0);
            return code;
        });
        ASSERT_FALSE(image.empty());
        std::unique_ptr<TmuxPane> pane = showPatched(directory, image, "--files OUT");
        ASSERT_TRUE(pane->started());
        const std::string question = "The program asks: MAKEFILE exists: replace it? (Y/N)";
        PaneText shown;
        ASSERT_TRUE(pane->waitFor([&](const PaneText& text) { return rowStartsWith(text, 24, question); },
                                  screenTimeout, shown))
            << joined(shown);
        answerQuestion(*pane, key);
        const std::string ownRow(80, 'P');
        EXPECT_TRUE(
            pane->waitFor([&](const PaneText& text) { return rowStartsWith(text, 24, ownRow); }, screenTimeout, shown))
            << "the program's own row is back while it waits:\n"
            << joined(shown);
        pane->sendKeys({"x"});
        EXPECT_TRUE(
            pane->waitFor([](const PaneText& text) { return contains(text, "lectern-exit=0"); }, screenTimeout, shown))
            << joined(shown);
        EXPECT_EQ(readFile(directory + "/OUT/MAKEFILE"), *key == 'n' ? "kept" : "");
        std::system(("rm -rf '" + directory + "/OUT'").c_str());
    }
}

// A program that loops on writes, on new names or on the printer fills its drive and no more, and
// the reader can still end it; what it printed reaches lp only with --allow-printing, as plain text.
struct LoopCase {
    const char* name;
    std::function<std::vector<uint8_t>(uint16_t start)> code;
    const char* arguments;
    std::vector<std::string> told;  // lines stderr holds afterwards
    const char* printed;            // the arguments the fake lp got; empty: it never ran
};

class ForeignLoopTest : public TerminalTest, public ::testing::WithParamInterface<LoopCase> {};

// AddressSanitizer's shadow memory and its quarantine of freed blocks make the process many times
// larger and slower than it is: its size is looked at in a plain build only, and its end waited for
// longer.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitizedBuild = true;
#else
constexpr bool sanitizedBuild = false;
#endif

TEST_P(ForeignLoopTest, stopsAtTheDrivesLimitsAndEndsAtEsc) {
    const LoopCase& loop = GetParam();
    std::ofstream(directory + "/lp") << "#!/bin/sh\necho \"$@\" >> '" << directory << "/lp-arguments'\nwc -c >> '"
                                     << directory << "/lp-arguments'\n";
    chmod((directory + "/lp").c_str(), 0755);
    std::vector<uint8_t> image = patchedImage(loop.code);
    ASSERT_FALSE(image.empty());
    const std::vector<std::string> before = directoryListing(directory);
    std::unique_ptr<TmuxPane> pane =
        showPatched(directory, image, loop.arguments, "PATH='" + directory + ":/usr/bin:/bin'");
    ASSERT_TRUE(pane->started());
    PaneText shown;
    int lectern = -1;
    ASSERT_TRUE(pane->waitFor([&](const PaneText&) { return (lectern = childNamed(pane->processId(), "lectern")) > 0; },
                              screenTimeout, shown));
    std::this_thread::sleep_for(milliseconds(3000));
    std::ifstream status("/proc/" + std::to_string(lectern) + "/status");
    long residentKilobytes = -1;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            residentKilobytes = std::atol(line.c_str() + 6);
    EXPECT_GT(residentKilobytes, 0);
    if (!sanitizedBuild) {
        EXPECT_LT(residentKilobytes, 100 * 1024) << "the process stays under 100 MB";
    }
    pane->sendKeys({"Escape"});
    EXPECT_TRUE(pane->waitFor([](const PaneText& text) { return contains(text, "lectern-exit=0"); },
                              sanitizedBuild ? milliseconds(30000) : screenTimeout, shown))
        << joined(shown);
    std::vector<std::string> after = directoryListing(directory);
    for (const char* made : {"PATCHED.EXE", "errors.txt", "lp-arguments"})
        after.erase(std::remove(after.begin(), after.end(), made), after.end());
    EXPECT_EQ(after, before) << "nothing of the program's reaches the directory";
    const std::string errors = readFile(directory + "/errors.txt");
    for (std::string line : loop.told) {
        if (size_t at = line.find("{dir}"); at != std::string::npos)
            line.replace(at, 5, directory);
        EXPECT_NE(errors.find("lectern: " + line + "\n"), std::string::npos) << line << "\nin:\n" << errors;
    }
    EXPECT_EQ(readFile(directory + "/lp-arguments"), loop.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, ForeignLoopTest,
    ::testing::Values(
        LoopCase{"writes",
                 [](uint16_t start) { return writeForever(start, "BIG.TXT"); },
                 "",
                 {"the program wrote \"BIG.TXT\" (4194304 bytes); it was not kept",
                  "the program's drive filled up (64 files, 4194304 bytes): what it wrote past that was lost"},
                 ""},
        LoopCase{"names",
                 createForever,
                 "",
                 {"the program wrote \"F0000010\" (0 bytes); it was not kept",
                  "the program's drive filled up (64 files, 4194304 bytes): what it wrote past that was lost"},
                 ""},
        // clang-format off
        LoopCase{"printing", [](uint16_t start) { return writeForever(start, "PRN"); }, "",
                 {"4194304 bytes the program sent to \"LPT1\" were not printed; --allow-printing prints them"}, ""},
        LoopCase{"printingAllowed", [](uint16_t start) { return writeForever(start, "PRN"); }, "--allow-printing",
                 {"sent 4194304 bytes to \"LPT1\" through {dir}/lp"}, "-o document-format=text/plain\n4194304\n"}),
    // clang-format on
    [](const ::testing::TestParamInfo<LoopCase>& info) { return info.param.name; });

// Code that loops without a service call still ends at a signal or at Esc, the terminal restored.
class EndlessLoopTest : public TerminalTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(EndlessLoopTest, endsAtOnce) {
    std::vector<uint8_t> image = patchedImage([](uint16_t) { return std::vector<uint8_t>{0xEB, 0xFE}; });
    ASSERT_FALSE(image.empty());
    writeDocument("LOOP.EXE", std::string(image.begin(), image.end()));
    TmuxPane pane(showCommand(directory, "LOOP.EXE"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    ASSERT_TRUE(pane.waitFor([&](const PaneText&) { return childNamed(pane.processId(), "lectern") > 0; },
                             screenTimeout, shown));
    std::this_thread::sleep_for(milliseconds(300));
    GetParam().end(pane);
    const std::string exitLine = "lectern-exit=" + std::to_string(GetParam().exitStatus);
    EXPECT_TRUE(pane.waitFor([&](const PaneText& text) { return contains(text, exitLine); }, screenTimeout, shown))
        << joined(shown);
    EXPECT_TRUE(contains(shown, "terminal-modes-restored")) << joined(shown);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndlessLoopTest,
    ::testing::Values(Leaving{"sigterm", [](TmuxPane& pane) { signalLectern(pane, SIGTERM); }, 128 + SIGTERM},
                      Leaving{"sighup", [](TmuxPane& pane) { signalLectern(pane, SIGHUP); }, 128 + SIGHUP},
                      Leaving{"controlC", [](TmuxPane& pane) { pane.sendKeys({"C-c"}); }, 128 + SIGINT},
                      Leaving{"escape", [](TmuxPane& pane) { pane.sendKeys({"Escape"}); }, 0}),
    [](const ::testing::TestParamInfo<Leaving>& info) { return info.param.name; });

// A terminal that stops reading (a stalled connection) leaves show blocked in a write: a signal still
// ends it at once. The pane here is a pty whose other side writes keys and never reads.
TEST_F(TerminalTest, endsOnASignalWhileTheTerminalReadsNothing) {
    writeDocument("navigation.txt", navigationDocument());
    int terminal = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_t lectern = forkpty(&terminal, nullptr, nullptr, &size);
    ASSERT_GE(lectern, 0);
    if (lectern == 0) {
        if (chdir(directory.c_str()) == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            execl(LECTERN_BINARY, "lectern", "show", "navigation.txt", static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    fcntl(terminal, F_SETFL, fcntl(terminal, F_GETFL) | O_NONBLOCK);
    // Page down and up until lectern sits in a write that cannot go on.
    auto writing = [lectern] {
        std::ifstream call("/proc/" + std::to_string(lectern) + "/syscall");
        std::string number;
        return static_cast<bool>(call >> number) && number == "1";
    };
    bool blocked = false;
    for (int round = 0; round < 2000 && !blocked; ++round) {
        const char* key = round % 2 == 0 ? "\x1b[6~" : "\x1b[5~";
        [[maybe_unused]] ssize_t sent = write(terminal, key, 4);
        std::this_thread::sleep_for(milliseconds(5));
        blocked = round > 50 && writing();
    }
    EXPECT_TRUE(blocked) << "lectern never blocked writing to the terminal";
    std::this_thread::sleep_for(milliseconds(200));
    ASSERT_TRUE(writing()) << "the write stays blocked while nothing reads";
    kill(lectern, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < 3000 && ended == 0; waited += 10) {
        ended = waitpid(lectern, &status, WNOHANG);
        std::this_thread::sleep_for(milliseconds(10));
    }
    if (ended == 0) {
        kill(lectern, SIGKILL);
        waitpid(lectern, &status, 0);
    }
    close(terminal);
    ASSERT_EQ(ended, lectern) << "SIGTERM did not end lectern";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

// A print command that takes its time does not hold a signal or Esc up: it is stopped and lectern
// ends.
class SlowPrintTest : public TerminalTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(SlowPrintTest, doesNotHoldTheEnd) {
    std::ofstream(directory + "/lp") << "#!/bin/sh\nexec sleep 60\n";
    chmod((directory + "/lp").c_str(), 0755);
    PaneText shown;
    std::unique_ptr<TmuxPane> shownPane =
        showNavigation("navigation.txt", shown, "", "PATH='" + directory + ":/usr/bin:/bin'");
    TmuxPane& pane = *shownPane;
    pane.sendKeys({"t"});
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return contains(text, "ENTER:"); }, screenTimeout, shown));
    pane.type("LPT1");
    pane.sendKeys({"Enter"});
    int lectern = -1;
    ASSERT_TRUE(pane.waitFor(
        [&](const PaneText&) {
            lectern = childNamed(pane.processId(), "lectern");
            return lectern > 0 && childNamed(lectern, "sleep") > 0;
        },
        screenTimeout, shown))
        << "the print command runs";
    GetParam().end(pane);
    const std::string exitLine = "lectern-exit=" + std::to_string(GetParam().exitStatus);
    EXPECT_TRUE(pane.waitFor([&](const PaneText& text) { return contains(text, exitLine); }, milliseconds(4000), shown))
        << joined(shown);
    EXPECT_TRUE(contains(shown, "terminal-modes-restored")) << joined(shown);
}

INSTANTIATE_TEST_SUITE_P(Endings, SlowPrintTest,
                         ::testing::Values(Leaving{"sigterm", [](TmuxPane& pane) { signalLectern(pane, SIGTERM); },
                                                   128 + SIGTERM},
                                           Leaving{"escape", [](TmuxPane& pane) { pane.sendKeys({"Escape"}); }, 0}),
                         [](const ::testing::TestParamInfo<Leaving>& info) { return info.param.name; });

// T asks on the prompt row before it writes through a name that could hurt; N leaves everything as
// it was, Y writes the document.
struct RiskyName {
    const char* name;
    const char* typed;
    std::function<void(const std::string& directory)> prepare;
    const char* question;
    const char* written;  // from the top directory
};

class RiskyNameTest : public TerminalTest, public ::testing::WithParamInterface<RiskyName> {};

TEST_P(RiskyNameTest, asksBeforeWriting) {
    const RiskyName& risky = GetParam();
    mkdir((directory + "/inner").c_str(), 0755);
    std::ofstream(directory + "/target.txt") << "target";
    risky.prepare(directory);
    writeDocument("inner/navigation.txt", navigationDocument());
    TmuxPane pane(showCommand(directory + "/inner", "navigation.txt"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    ASSERT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown));
    const std::string before = readFile(directory + "/" + risky.written);
    for (const char* answer : {"n", "y"}) {
        pane.sendKeys({"t"});
        ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return contains(text, "ENTER:"); }, screenTimeout, shown))
            << joined(shown);
        if (std::string(answer) == "n")
            pane.type(risky.typed);
        pane.sendKeys({"Enter"});
        EXPECT_TRUE(pane.waitFor([&](const PaneText& text) { return rowStartsWith(text, 24, risky.question); },
                                 screenTimeout, shown))
            << joined(shown);
        EXPECT_EQ(readFile(directory + "/" + risky.written), before) << "nothing is written before the answer";
        answerQuestion(pane, answer);
        EXPECT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); },
                                 screenTimeout, shown))
            << joined(shown);
    }
    EXPECT_EQ(readFile(directory + "/" + risky.written).substr(0, 34), "Line 1 of the navigation document\r");
    EXPECT_EQ(readFile(directory + "/target.txt"), "target") << "nothing is written through a link";
}

INSTANTIATE_TEST_SUITE_P(
    Names, RiskyNameTest,
    ::testing::Values(RiskyName{"upward", "../up.txt", [](const std::string&) {},
                                "../up.txt is outside the current directory: write the file there? (Y/N)", "up.txt"},
                      RiskyName{"link", "link.txt",
                                [](const std::string& directory) {
                                    symlink((directory + "/target.txt").c_str(),
                                            (directory + "/inner/link.txt").c_str());
                                },
                                "link.txt is a link: replace the link with a new file? (Y/N)", "inner/link.txt"},
                      RiskyName{
                          "existing", "here.txt",
                          [](const std::string& directory) { std::ofstream(directory + "/inner/here.txt") << "here"; },
                          "here.txt exists: replace it? (Y/N)", "inner/here.txt"}),
    [](const ::testing::TestParamInfo<RiskyName>& info) { return info.param.name; });

// A move of one line scrolls the window inside a scroll region, which the viewer keeps while it
// shows the document; whatever the last move was, the whole screen is the scroll region again once
// it ends, or the shell scrolls only part of the screen.
TEST_F(TerminalTest, handsTheWholeScreenBackScrollableAfterEveryMove) {
    for (const char* last : {"Down", "Up", "PgDn", "PgUp", "End", "Home", "Right", "Left"}) {
        SCOPED_TRACE(last);
        writeDocument("navigation.txt", navigationDocument());
        TmuxPane pane(showCommand(directory, "navigation.txt"), 80, 25);
        ASSERT_TRUE(pane.started());
        PaneText shown;
        ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); },
                                 screenTimeout, shown));
        // Down and Right first, so that every last move changes the view, from a window already scrolled.
        for (const char* key : {"Down", "Right", last}) {
            const PaneText before = pane.capture();
            pane.sendKeys({key});
            EXPECT_TRUE(pane.waitFor([&](const PaneText& text) { return text != before; }, screenTimeout, shown))
                << key << "\n"
                << joined(shown);
        }
        pane.sendKeys({"Escape"});
        EXPECT_TRUE(
            pane.waitFor([](const PaneText& text) { return contains(text, "lectern-exit=0"); }, screenTimeout, shown))
            << joined(shown);
        EXPECT_EQ(pane.shown("#{scroll_region_upper} #{scroll_region_lower}"), "0 24");
    }
}

// A document of 150 lines whose colour changes from line to line and within each line, beyond the
// sideways step as well. The odd lines begin in the bars' colours and reach past the last column,
// so that a row a one-line move brings in cannot be erased in its colours and starts in the colours
// the footer left set. Line 77 holds a needle.
std::string colouredDocument() {
    static const char* const colours[] = {"1E", "4F", "2F", "70", "1F"};
    std::string text;
    for (int number = 1; number <= 150; ++number) {
        const bool odd = number % 2 == 1;
        text += std::string("~") + (odd ? "70" : colours[number % 5]) + "Line " + std::to_string(number) + " ~" +
                colours[(number + 2) % 5] + (number == 77 ? "holds the needle" : "in another colour") +
                "~1F and the text colour, past the step: ~" + colours[(number + 1) % 5] + "here";
        if (odd)
            text += std::string("~") + colours[(number + 3) % 5] + ", and on to the last column and past it";
        text += "~1F\n";
    }
    return text;
}

// Whatever the moves before it, the painter sets the colours each cell needs: after every kind of
// move each cell tmux shows has the look the palette gives its attribute on the viewer's screen,
// found text alone in reverse.
TEST_F(TerminalTest, paintsEveryCellInItsOwnColoursAfterEveryMove) {
    const std::string document = colouredDocument();
    writeDocument("colours.txt", document);
    TmuxPane pane(showCommand(directory, "colours.txt"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    ASSERT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 2, "Line 2 "); }, screenTimeout, shown))
        << joined(shown);
    std::vector<Key> keys;  // those the viewer has read
    // tmux-256color takes the 256 colours, which tmux gives back as "38;5;N" and "48;5;N".
    auto lookOf = [](uint8_t attribute) {
        using namespace common;
        const CellStyle style = styleOf(attribute, Display::colour, ColourDepth::palette256);
        return CellLook{paletteColour(style.foreground), paletteColour(style.background), style.reverse};
    };
    // Checks every cell tmux shows against the look of the attribute the viewer gave it; `marked` is
    // the found text's first column and length in row 1.
    auto check = [&](const std::string& after, std::pair<int, int> marked = {0, 0}) {
        SCOPED_TRACE("after " + after);
        const PaneText expected = expectedScreen(document, "COLOURS", keys);
        ASSERT_TRUE(
            pane.waitFor([&](const PaneText& text) { return screenPart(text) == expected; }, screenTimeout, shown))
            << "the viewer's screen:\n"
            << joined(expected) << "\nthe pane:\n"
            << joined(shown);
        const std::vector<uint8_t> cells = viewerScreen(document, "COLOURS", keys);
        const PaneText coloured = pane.captureWithColours();
        const std::vector<std::vector<CellLook>> painted = cellLooks(coloured);
        ASSERT_GE(painted.size(), 25u);
        std::vector<std::string> faults;
        for (size_t row = 0; row < 25; ++row) {
            // Past the end of a captured row stand the blanks tmux drops.
            for (size_t column = 0; column < painted[row].size() && column < 80; ++column) {
                uint8_t attribute = cells[(row * 80 + column) * 2 + 1];
                CellLook wanted = lookOf(attribute);
                wanted.reverse = row == 1 && static_cast<int>(column) >= marked.first &&
                                 static_cast<int>(column) < marked.first + marked.second;
                if (painted[row][column] == wanted)
                    continue;
                std::ostringstream fault;
                fault << "row " << row << ", column " << column << " (attribute " << hexDigits(attribute, 2)
                      << "): " << painted[row][column] << " where " << wanted << " belongs";
                faults.push_back(fault.str());
            }
        }
        if (faults.size() > 5)
            faults.resize(5);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults) << "\n" << joined(coloured);
    };
    check("the start");
    const Key down{"Down", {0x00, 0x50}};
    const Key up{"Up", {0x00, 0x48}};
    const Key pageUp{"PgUp", {0x00, 0x49}};
    const Key right{"Right", {0x00, 0x4D}};
    const Key left{"Left", {0x00, 0x4B}};
    const std::vector<std::pair<const char*, Key>> moves = {{"Down", down},
                                                            {"Up", up},
                                                            {"PgDn", pageDown},
                                                            {"PgUp", pageUp},
                                                            {"Right", right},
                                                            {"Down sideways", down},
                                                            {"PgDn sideways", pageDown},
                                                            {"Left", left},
                                                            {"End", endKey},
                                                            {"Up from the end", up},
                                                            {"Home", homeKey}};
    for (const auto& [name, key] : moves) {
        pane.sendKeys({key.tmuxName});
        keys.push_back(key);
        check(name);
    }
    pane.sendKeys({"f"});
    keys.push_back(findKey);
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 24, "Enter string:"); },
                             screenTimeout, shown));
    pane.type("needle");
    for (char character : std::string("needle"))
        keys.push_back(Key{"", {static_cast<uint8_t>(character), 0}});
    pane.sendKeys({"Enter"});
    keys.push_back(enterKey);
    check("a search", {static_cast<int>(std::string("Line 77 holds the ").size()), 6});
    pane.sendKeys({"Down"});
    keys.push_back(down);
    check("Down after the search");
    pane.type("?");
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return contains(text, "Any key goes back to the document"); },
                             screenTimeout, shown))
        << joined(shown);
    pane.sendKeys({"PgDn"});  // ends the help and is taken there
    check("the help and back");
}

// What the shell writes after the viewer comes in the terminal's own colours, whether or not the
// terminal keeps the shell's screen apart (tmux does; the Linux console has no alternate screen, so
// nothing but the painter's reset undoes the colours it set last).
TEST_F(TerminalTest, leavesTheTerminalInItsOwnColours) {
    writeDocument("colours.txt", colouredDocument());
    for (const char* type : {"tmux-256color", "linux"}) {
        SCOPED_TRACE(type);
        TmuxPane pane(showCommand(directory, "colours.txt", "", std::string("TERM=") + type), 80, 25);
        ASSERT_TRUE(pane.started());
        PaneText shown;
        ASSERT_TRUE(
            pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 2, "Line 2 "); }, screenTimeout, shown))
            << joined(shown);
        pane.sendKeys({"Down"});
        ASSERT_TRUE(
            pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 2 "); }, screenTimeout, shown))
            << joined(shown);
        pane.sendKeys({"Escape"});
        ASSERT_TRUE(
            pane.waitFor([](const PaneText& text) { return contains(text, "lectern-exit=0"); }, screenTimeout, shown))
            << joined(shown);
        const std::vector<std::vector<CellLook>> looks = cellLooks(pane.captureWithColours());
        bool found = false;
        for (size_t row = 0; row < shown.size() && row < looks.size(); ++row) {
            if (shown[row].rfind("lectern-exit=0", 0) != 0)
                continue;
            found = true;
            for (size_t column = 0; column < looks[row].size(); ++column)
                EXPECT_EQ(looks[row][column], CellLook{}) << "column " << column << " of " << shown[row];
        }
        EXPECT_TRUE(found) << joined(shown);
    }
}

// Stopped and continued, as job control does it (Ctrl+Z, then fg), the viewer goes on where it was:
// it draws the whole screen again over whatever the shell wrote meanwhile and takes keys as before.
TEST_F(TerminalTest, goesOnAfterBeingStoppedAndContinued) {
    writeDocument("navigation.txt", navigationDocument());
    TmuxPane pane(showCommand(directory, "navigation.txt"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    ASSERT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown));
    const int lectern = childNamed(pane.processId(), "lectern");
    ASSERT_GT(lectern, 0);
    ASSERT_EQ(kill(lectern, SIGSTOP), 0);
    std::ofstream("/proc/" + std::to_string(lectern) + "/fd/1") << "\x1b[0m\x1b[2J\x1b[Hthe shell wrote here";
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 0, "the shell wrote here"); },
                             screenTimeout, shown))
        << joined(shown);
    ASSERT_EQ(kill(lectern, SIGCONT), 0);
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown))
        << "the screen is drawn again:\n"
        << joined(shown);
    EXPECT_FALSE(contains(shown, "lectern-exit=")) << joined(shown);
    pane.sendKeys({"PgDn"});
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 24 of"); }, screenTimeout, shown))
        << joined(shown);
    pane.sendKeys({"Escape"});
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return contains(text, "lectern-exit=0"); }, screenTimeout, shown))
        << joined(shown);
}

// Only Y, in either case, says yes to the host's question; every other key leaves the file as it
// was and takes the question off the screen, and Esc ends the viewer as well.
TEST_F(TerminalTest, takesOnlyYAsYesAtTheHostsQuestion) {
    writeDocument("navigation.txt", navigationDocument());
    std::ofstream(directory + "/here.txt") << "here";
    TmuxPane pane(showCommand(directory, "navigation.txt"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    ASSERT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown));
    const std::string question = "here.txt exists: replace it? (Y/N)";
    auto ask = [&](bool typeTheName) {
        pane.sendKeys({"t"});
        ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return contains(text, "ENTER:"); }, screenTimeout, shown))
            << joined(shown);
        if (typeTheName)
            pane.type("here.txt");
        pane.sendKeys({"Enter"});
        ASSERT_TRUE(
            pane.waitFor([&](const PaneText& text) { return rowStartsWith(text, 24, question); }, screenTimeout, shown))
            << joined(shown);
    };
    struct Answer {
        const char* key;
        bool yes;
    };
    const Answer answers[] = {{"n", false}, {"N", false},  {"Enter", false}, {"Space", false}, {"x", false},
                              {"j", false}, {"F1", false}, {"y", true},      {"Y", true}};
    bool first = true;
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.key);
        ask(first);
        first = false;
        answerQuestion(pane, answer.key);
        EXPECT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); },
                                 screenTimeout, shown))
            << joined(shown);
        EXPECT_FALSE(rowStartsWith(pane.capture(), 24, question)) << "the question is gone";
        const std::string file = readFile(directory + "/here.txt");
        if (answer.yes) {
            EXPECT_EQ(file.substr(0, 34), "Line 1 of the navigation document\r");
            std::ofstream(directory + "/here.txt") << "here";
        } else {
            EXPECT_EQ(file, "here");
        }
    }
    ask(false);
    answerQuestion(pane, "Escape");
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return contains(text, "lectern-exit="); }, screenTimeout, shown))
        << joined(shown);
    EXPECT_EQ(readFile(directory + "/here.txt"), "here") << "Esc is no yes";
}

// Reading as a pager does: the document from a pipe, the keys from the terminal.
TEST_F(TerminalTest, showsAPipedDocumentWithKeysFromTheTerminal) {
    PaneText shown;
    std::unique_ptr<TmuxPane> shownPane = showNavigation("-", shown, "cat navigation.txt | ");
    TmuxPane& pane = *shownPane;
    ASSERT_TRUE(rowStartsWith(shown, 1, "Line 1 of"));
    EXPECT_NE(shown[0].find("STDIN"), std::string::npos) << "standard input is the title";
    pane.sendKeys({"PgDn"});
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 24 of"); }, screenTimeout, shown))
        << joined(shown);
    pane.sendKeys({"Escape"});
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return contains(text, "lectern-exit=0"); }, screenTimeout, shown))
        << joined(shown);
    EXPECT_TRUE(contains(shown, "terminal-modes-restored")) << joined(shown);
}

// A piped text far larger than a program's segment, as a changelog is: it is shown whole, and End
// reaches its last line, with the Row of a five-digit footer.
TEST_F(TerminalTest, showsAPipedTextOfMoreThanTwoSegmentsToItsLastLine) {
    std::string text;
    for (int line = 1; line <= 2300; ++line)
        text += "Entry " + std::to_string(line) + ": " + std::string(50, static_cast<char>('a' + line % 26)) + "\n";
    ASSERT_GT(text.size(), 139'000u);
    writeDocument("changes.txt", text);
    auto pane = std::make_unique<TmuxPane>(showCommand(directory, "--less-keys -", "cat changes.txt | "), 80, 25);
    ASSERT_TRUE(pane->started());
    PaneText shown;
    ASSERT_TRUE(pane->waitFor([](const PaneText& t) { return rowStartsWith(t, 1, "Entry 1:"); }, screenTimeout, shown))
        << joined(shown);
    pane->sendKeys({"End"});
    EXPECT_TRUE(
        pane->waitFor([](const PaneText& t) { return rowStartsWith(t, 23, "Entry 2300:"); }, screenTimeout, shown))
        << joined(shown);
    EXPECT_TRUE(contains(shown, "Row=02278,Col=001")) << joined(shown);
    pane->sendKeys({"q"});
    EXPECT_TRUE(pane->waitFor([](const PaneText& t) { return contains(t, "lectern-exit=0"); }, screenTimeout, shown))
        << joined(shown);
}

// A pager's text as man and changelogs write it, piped in, shows as written: every tilde, and the
// overstruck heading as the letters alone; a document built for code page 866 shows its Cyrillic.
TEST_F(TerminalTest, showsPipedTextAsWrittenAndACodePagesLetters) {
    writeDocument("changelog.txt", "dbus (1.14.10-1~deb12u1) bookworm\nN\bNA\bAM\bME\bE ~/.config\n");
    PaneText shown;
    TmuxPane piped(showCommand(directory, "-", "cat changelog.txt | "), 80, 25);
    ASSERT_TRUE(piped.started());
    EXPECT_TRUE(piped.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "dbus (1.14.10-1~deb12u1)"); },
                              screenTimeout, shown))
        << joined(shown);
    EXPECT_TRUE(rowStartsWith(shown, 2, "NAME ~/.config")) << joined(shown);

    writeDocument("russian.txt", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80\n");
    TmuxPane cyrillic(showCommand(directory, "--code-page 866 russian.txt"), 80, 25);
    ASSERT_TRUE(cyrillic.started());
    EXPECT_TRUE(cyrillic.waitFor(
        [](const PaneText& text) {
            return rowStartsWith(text, 1, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80");
        },
        screenTimeout, shown))
        << joined(shown);
}

// A paste comes in one burst, far more keys than a PC's keyboard buffer holds: it arrives whole.
TEST_F(TerminalTest, takesAPasteIntoAPromptWhole) {
    PaneText shown;
    std::unique_ptr<TmuxPane> shownPane = showNavigation("navigation.txt", shown);
    TmuxPane& pane = *shownPane;
    ASSERT_TRUE(rowStartsWith(shown, 1, "Line 1 of"));
    pane.sendKeys({"f"});
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 24, "Enter string:"); },
                             screenTimeout, shown));
    const std::string pasted = "0123456789abcdefghijABCDEFGHIJ0123456789";
    ASSERT_EQ(pasted.size(), 40u);
    pane.type(pasted);
    EXPECT_TRUE(pane.waitFor([&](const PaneText& text) { return contains(text, "Enter string:  " + pasted); },
                             screenTimeout, shown))
        << joined(shown);
}

// Over a slow link the bytes of a cursor key can come apart; with ESCDELAY long enough an Esc waits
// for the rest, and the key is Down rather than Esc and two letters.
TEST_F(TerminalTest, waitsEscDelayForTheRestOfAKey) {
    PaneText shown;
    std::unique_ptr<TmuxPane> shownPane = showNavigation("navigation.txt", shown, "", "ESCDELAY=1500");
    TmuxPane& pane = *shownPane;
    ASSERT_TRUE(rowStartsWith(shown, 1, "Line 1 of"));
    pane.sendKeys({"Escape"});
    std::this_thread::sleep_for(milliseconds(300));
    pane.type("[B");
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 2 of"); }, screenTimeout, shown))
        << joined(shown);
    EXPECT_FALSE(contains(shown, "lectern-exit")) << joined(shown);
}

// The pager's keys act while the viewer waits for a command, never in a prompt.
TEST_F(TerminalTest, takesThePagersKeysOnlyOutsidePrompts) {
    PaneText shown;
    std::unique_ptr<TmuxPane> shownPane = showNavigation("--less-keys navigation.txt", shown);
    TmuxPane& pane = *shownPane;
    ASSERT_TRUE(rowStartsWith(shown, 1, "Line 1 of"));
    pane.type(" ");
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 24 of"); }, screenTimeout, shown))
        << "Space pages down:\n"
        << joined(shown);
    pane.type("/");
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 24, "Enter string:"); },
                             screenTimeout, shown))
        << "/ opens the find prompt:\n"
        << joined(shown);
    pane.type("q j");
    EXPECT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 24, "Enter string:  q j"); },
                             screenTimeout, shown))
        << "in the prompt q, Space and j are themselves:\n"
        << joined(shown);
    pane.sendKeys({"Escape"});
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 24 of") && footerRow(text) == 24; },
                     screenTimeout, shown))
        << joined(shown);
    pane.type("q");
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return contains(text, "lectern-exit=0"); }, screenTimeout, shown))
        << "q leaves:\n"
        << joined(shown);
}

// The number at the start of the first row ("Line 77 holds ..."), or -1.
int firstLineNumber(const PaneText& text) {
    return rowStartsWith(text, 0, "Line ") ? std::atoi(text[0].c_str() + 5) : -1;
}

// The footer's Row on a pane of 24 rows, where the footer is the last row, or -1.
int footerRowAt24(const PaneText& text) {
    if (text.size() < 24)
        return -1;
    size_t at = text[23].find("Row=");
    return at == std::string::npos ? -1 : std::atoi(text[23].c_str() + at + 4);
}

// With --less-keys the pager's keys land where the pager lands on the same document, both run side by
// side in panes of 80x24, whose windows are 23 rows alike.
TEST_F(TerminalTest, landsWhereThePagerLandsWithItsKeys) {
    if (statusOf({"sh", "-c", "command -v less"}) != 0)
        GTEST_SKIP() << "less is not installed";
    std::string document;
    for (int line = 1; line <= 200; ++line)
        document += line == 30 || line == 77 || line == 150
                        ? "Line " + std::to_string(line) + " holds a needle\n"
                        : "Line " + std::to_string(line) + " of the pager document\n";
    writeDocument("pager.txt", document);
    TmuxPane lectern(showCommand(directory, "--less-keys pager.txt"), 80, 24);
    TmuxPane pager("cd '" + directory +
                       "' && env LANG=C.UTF-8 TERM=tmux-256color LESSHISTFILE=- LESS= less pager.txt; "
                       "echo less-exit=$?; sleep 60",
                   80, 24);
    ASSERT_TRUE(lectern.started() && pager.started());
    struct Step {
        const char* typed;
        bool enter;
        int topLine;
    };
    const std::vector<Step> steps = {
        // clang-format off
        {"", false, 1},          {"/needle", true, 30}, {"n", false, 77},  {"n", false, 150}, {"N", false, 77},
        {"?needle", true, 77},   {"n", false, 30},      {"N", false, 77},  {"50g", false, 50}, {"G", false, 178},
        {"''", false, 50},       {"ma", false, 50},     {"g", false, 1},   {"'a", false, 50},  {"3j", false, 53},
        {"d", false, 65},        {"b", false, 42},
        // clang-format on
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("after \"") + step.typed + (step.enter ? "\" Enter" : "\""));
        for (TmuxPane* pane : {&lectern, &pager}) {
            if (*step.typed)
                pane->type(step.typed);
            if (step.enter)
                pane->sendKeys({"Enter"});
        }
        PaneText shown;
        EXPECT_TRUE(pager.waitFor([&](const PaneText& text) { return firstLineNumber(text) == step.topLine; },
                                  screenTimeout, shown))
            << "less:\n"
            << joined(shown);
        EXPECT_TRUE(lectern.waitFor(
            [&](const PaneText& text) {
                return firstLineNumber(text) == step.topLine && footerRowAt24(text) == step.topLine;
            },
            screenTimeout, shown))
            << "lectern show:\n"
            << joined(shown);
    }
    for (TmuxPane* pane : {&lectern, &pager})
        pane->type("q");
    PaneText shown;
    EXPECT_TRUE(pager.waitFor([](const PaneText& text) { return contains(text, "less-exit=0"); }, screenTimeout, shown))
        << joined(shown);
    EXPECT_TRUE(
        lectern.waitFor([](const PaneText& text) { return contains(text, "lectern-exit=0"); }, screenTimeout, shown))
        << joined(shown);
}

TEST_F(TerminalTest, showsTheKeysOverTheDocumentUntilAKey) {
    PaneText document;
    std::unique_ptr<TmuxPane> shownPane = showNavigation("navigation.txt", document);
    TmuxPane& pane = *shownPane;
    ASSERT_TRUE(rowStartsWith(document, 1, "Line 1 of"));
    for (const char* helpKey : {"?", "h"}) {
        PaneText shown;
        pane.type(helpKey);
        EXPECT_TRUE(
            pane.waitFor([](const PaneText& text) { return contains(text, "Any key goes back to the document"); },
                         screenTimeout, shown))
            << helpKey << ":\n"
            << joined(shown);
        EXPECT_TRUE(contains(shown, "F1 to F10")) << joined(shown);
        // The key that ends the help is taken: PgDn does not page.
        pane.sendKeys({"PgDn"});
        EXPECT_TRUE(pane.waitFor([&](const PaneText& text) { return screenPart(text) == screenPart(document); },
                                 screenTimeout, shown))
            << "the document as it was:\n"
            << joined(shown);
    }
}

// The help lists the viewer's keys and the pager's, and says whether the pager's are on; with them
// on, ? searches back and h alone is the help.
TEST_F(TerminalTest, saysInTheHelpWhetherThePagersKeysAreOn) {
    struct Case {
        const char* options;
        const char* helpKey;
        const char* status;
    };
    for (const Case& entry : std::vector<Case>{{"navigation.txt", "?", "A pager's keys, off now"},
                                               {"--less-keys navigation.txt", "h", "A pager's keys are on"}}) {
        SCOPED_TRACE(entry.options);
        PaneText shown;
        std::unique_ptr<TmuxPane> pane = showNavigation(entry.options, shown);
        pane->type(entry.helpKey);
        EXPECT_TRUE(
            pane->waitFor([&](const PaneText& text) { return contains(text, entry.status); }, screenTimeout, shown))
            << joined(shown);
        EXPECT_TRUE(contains(shown, "F1 to F10") && contains(shown, "50g") && contains(shown, "Shift or Alt"))
            << joined(shown);
    }
    PaneText shown;
    std::unique_ptr<TmuxPane> pane = showNavigation("--less-keys navigation.txt", shown);
    pane->type("?");
    EXPECT_TRUE(
        pane->waitFor([](const PaneText& text) { return text.size() > 24 && text[24] == "?"; }, screenTimeout, shown))
        << "? asks for a text to find back:\n"
        << joined(shown);
}

// After the viewer ends, the shell's screen says what T wrote where, or why it wrote nothing.
TEST_F(TerminalTest, tellsWhatWritingWroteOnceTheViewerEnds) {
    writeDocument("here.txt", "here");
    PaneText shown;
    std::unique_ptr<TmuxPane> shownPane = showNavigation("navigation.txt", shown);
    TmuxPane& pane = *shownPane;
    ASSERT_TRUE(rowStartsWith(shown, 1, "Line 1 of"));
    for (const char* name : {"here.txt", "nowhere/there.txt"}) {
        pane.sendKeys({"t"});
        ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return contains(text, "ENTER:"); }, screenTimeout, shown));
        pane.sendKeys({"Home"});
        pane.type(name);
        pane.sendKeys({"Enter"});
        if (std::string(name) == "here.txt") {
            EXPECT_TRUE(pane.waitFor(
                [](const PaneText& text) { return rowStartsWith(text, 24, "here.txt exists: replace it?"); },
                screenTimeout, shown))
                << "the reader is asked first:\n"
                << joined(shown);
            answerQuestion(pane, "y");
        }
        ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); },
                                 screenTimeout, shown));
    }
    pane.sendKeys({"Escape"});
    ASSERT_TRUE(
        pane.waitFor([](const PaneText& text) { return contains(text, "lectern-exit=0"); }, screenTimeout, shown))
        << joined(shown);
    const std::string size = std::to_string(readFile(directory + "/here.txt").size());
    EXPECT_TRUE(rowStartsWith(shown, 1, "lectern: wrote " + size + " bytes to \"here.txt\"")) << joined(shown);
    EXPECT_TRUE(
        rowStartsWith(shown, 2, "lectern: nothing was written to \"nowhere/there.txt\": No such file or directory"))
        << joined(shown);
}

TEST_F(TerminalTest, refusesATerminalThatCannotPlaceTheCursor) {
    writeDocument("navigation.txt", navigationDocument());
    TmuxPane pane(showCommand(directory, "navigation.txt", "", "TERM=dumb"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return contains(text, "lectern-exit=1"); }, screenTimeout, shown))
        << joined(shown);
    EXPECT_TRUE(
        rowStartsWith(shown, 1, "lectern: error: navigation.txt: the terminal type 'dumb' cannot place the cursor"))
        << joined(shown);
}

// Text as people write it: typographic punctuation shows as its stand-ins, and a Latin-1 file read
// as Latin-1 shows its letters.
TEST_F(TerminalTest, showsTypographicPunctuationAndLatinOneLetters) {
    struct Case {
        const char* name;
        std::string file;
        const char* options;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"curly quotes", "\xE2\x80\x9CQuoted\xE2\x80\x9D \xE2\x80\x94 it\xE2\x80\x99s so\xE2\x80\xA6\n", "",
         "\"Quoted\" - it's so..."},
        {"Latin-1", "Fran\xE7ois \xE0 Z\xFCrich\n", "--encoding latin1 ", "Fran\xC3\xA7ois \xC3\xA0 Z\xC3\xBCrich"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        writeDocument("text.txt", testCase.file);
        TmuxPane pane(showCommand(directory, std::string(testCase.options) + "text.txt"), 80, 25);
        ASSERT_TRUE(pane.started());
        PaneText shown;
        EXPECT_TRUE(pane.waitFor([&](const PaneText& text) { return rowStartsWith(text, 1, testCase.shown); },
                                 screenTimeout, shown))
            << joined(shown);
    }
}

// The characters of a row captured with its SGR sequences that are drawn in reverse video.
std::string reversedText(const std::string& row) {
    std::string reversed;
    bool reverse = false;
    for (size_t index = 0; index < row.size();) {
        if (row.compare(index, 2, "\x1b[") == 0) {
            size_t end = row.find('m', index);
            if (end == std::string::npos)
                break;
            std::string parameters = row.substr(index + 2, end - index - 2);
            std::istringstream list(parameters);
            for (std::string parameter; std::getline(list, parameter, ';');) {
                if (parameter.empty() || parameter == "0")
                    reverse = false;
                else if (parameter == "7")
                    reverse = true;
                else if (parameter == "27")
                    reverse = false;
            }
            if (parameters.empty())
                reverse = false;
            index = end + 1;
            continue;
        }
        if (reverse)
            reversed += row[index];
        ++index;
    }
    return reversed;
}

// After a search the found letters show in reverse video, and only until the next key; a search
// that finds nothing says so on the prompt row, until the next key.
TEST_F(TerminalTest, marksFoundTextUntilTheNextKey) {
    std::string document;
    for (int line = 1; line <= 100; ++line)
        document +=
            line == 40 ? "In line 40 the needle sits in the middle\n" : "Line " + std::to_string(line) + " of it\n";
    writeDocument("found.txt", document);
    TmuxPane pane(showCommand(directory, "found.txt"), 80, 25);
    ASSERT_TRUE(pane.started());
    PaneText shown;
    ASSERT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 1 of"); }, screenTimeout, shown));
    pane.sendKeys({"f"});
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 24, "Enter string:"); },
                             screenTimeout, shown));
    pane.type("needle");
    pane.sendKeys({"Enter"});
    PaneText coloured;
    // The text capture and the coloured one are taken one after the other: both must show the find.
    EXPECT_TRUE(pane.waitFor(
        [&](const PaneText& text) {
            coloured = pane.captureWithColours();
            return rowStartsWith(text, 1, "In line 40 the needle") && coloured.size() > 1 &&
                   reversedText(coloured[1]) == "needle";
        },
        screenTimeout, shown))
        << (coloured.size() > 1 ? coloured[1] : std::string());
    for (size_t row = 0; row < coloured.size(); ++row)
        EXPECT_EQ(reversedText(coloured[row]), row == 1 ? "needle" : "") << "row " << row;
    EXPECT_TRUE(rowStartsWith(shown, 1, "In line 40 the needle")) << joined(shown);

    pane.sendKeys({"Down"});
    EXPECT_TRUE(pane.waitFor(
        [&](const PaneText& text) {
            coloured = pane.captureWithColours();
            return rowStartsWith(text, 1, "Line 41 of") && coloured.size() > 1 && reversedText(coloured[1]).empty() &&
                   reversedText(coloured[23]).empty();
        },
        screenTimeout, shown))
        << joined(shown);

    pane.sendKeys({"f"});
    ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 24, "Enter string:"); },
                             screenTimeout, shown));
    pane.sendKeys({"Home"});
    pane.type("haystack");
    pane.sendKeys({"Enter"});
    EXPECT_TRUE(pane.waitFor([](const PaneText& text) { return text.size() > 24 && text[24] == "Not found"; },
                             screenTimeout, shown))
        << joined(shown);
    EXPECT_TRUE(rowStartsWith(shown, 1, "Line 41 of")) << "the view stays:\n" << joined(shown);
    pane.sendKeys({"Down"});
    EXPECT_TRUE(
        pane.waitFor([](const PaneText& text) { return rowStartsWith(text, 1, "Line 42 of") && footerRow(text) == 42; },
                     screenTimeout, shown))
        << "the footer is back:\n"
        << joined(shown);
}

// What show says about a text document is said before the screen opens, so it is what the shell's
// screen holds between "before lectern" and what follows the viewer: nothing for notes (the
// stand-ins of typographic characters) unless -v asks, one line for warnings unless --quiet.
TEST_F(TerminalTest, saysOnlyWhatChangesWhatTheReaderSees) {
    struct Case {
        const char* name;
        std::string text;
        const char* options;
        std::string lineAfterTheShell;
    };
    const std::string wide = std::string(100, 'w') + "\n" + std::string(90, 'v') + "\nshort\n";
    const std::string standIns = "A hyphen \xE2\x80\x90 and \xC2\xA9 2024, as man pages write them\n";
    const std::vector<Case> cases = {
        {"stand-ins", standIns, "", "terminal-modes-restored"},
        {"stand-ins told with -v", standIns, "-v ", "text.txt:1:10: note:"},
        {"wide lines", wide, "", "lectern: text.txt: 2 warnings (wide lines, stray markup): -v lists them"},
        {"wide lines, quiet", wide, "--quiet ", "terminal-modes-restored"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        writeDocument("text.txt", testCase.text);
        TmuxPane pane(showCommand(directory, std::string(testCase.options) + "text.txt"), 80, 25);
        ASSERT_TRUE(pane.started());
        PaneText shown;
        ASSERT_TRUE(pane.waitFor([](const PaneText& text) { return contains(text, "Row=0001"); }, screenTimeout, shown))
            << joined(shown);
        pane.sendKeys({"Escape"});
        ASSERT_TRUE(
            pane.waitFor([](const PaneText& text) { return contains(text, "lectern-exit=0"); }, screenTimeout, shown))
            << joined(shown);
        EXPECT_TRUE(rowStartsWith(shown, 0, "before lectern")) << joined(shown);
        EXPECT_TRUE(rowStartsWith(shown, 1, testCase.lineAfterTheShell)) << joined(shown);
        if (testCase.lineAfterTheShell.rfind("lectern: text.txt", 0) == 0) {
            EXPECT_TRUE(rowStartsWith(shown, 2, "terminal-modes-restored")) << "one line:\n" << joined(shown);
        }
    }
}

// ---- Terminals of every size.

// A row of text as its characters, so that columns can be counted.
std::u32string charactersOf(const std::string& text) {
    std::u32string characters;
    for (size_t index = 0; index < text.size();) {
        uint8_t lead = static_cast<uint8_t>(text[index]);
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (int more = 1; more < length && index + more < text.size(); ++more)
            value = value << 6 | (static_cast<uint8_t>(text[index + more]) & 0x3F);
        characters.push_back(value);
        index += static_cast<size_t>(length);
    }
    return characters;
}

// Where the screen's first row and column are on a pane, with what the pane shows of it.
struct ScreenOnPane {
    int top = 0;
    int left = 0;
};

// The part of the pane the screen covers, `rows` rows from `top` and `columns` from `left`.
PaneText paneRegion(const PaneText& text, ScreenOnPane at, int rows, int columns) {
    PaneText region;
    for (int row = 0; row < rows; ++row) {
        std::u32string line = at.top + row < static_cast<int>(text.size()) ? charactersOf(text[at.top + row]) : U"";
        line.resize(static_cast<size_t>(at.left + columns), U' ');
        std::u32string part = line.substr(static_cast<size_t>(at.left), static_cast<size_t>(columns));
        std::string utf8;
        for (char32_t character : part)
            utf8 += common::utf8Of(character);
        utf8.erase(utf8.find_last_not_of(' ') + 1);
        region.push_back(utf8);
    }
    return region;
}

class ScreenSizeTest : public TerminalTest {
protected:
    std::unique_ptr<TmuxPane> showAt(int columns, int rows) {
        document = navigationDocument();
        writeDocument("navigation.txt", document);
        auto pane = std::make_unique<TmuxPane>(showCommand(directory, "navigation.txt"), columns, rows);
        EXPECT_TRUE(pane->started());
        return pane;
    }
    std::string document;
};

// The size of most terminals and ssh sessions: every row but the header bar, whose title goes to
// the terminal's title.
TEST_F(ScreenSizeTest, showsTheWindowAndFooterWithoutTheHeaderAt80x24) {
    std::unique_ptr<TmuxPane> pane = showAt(80, 24);
    PaneText expected = expectedScreen(document, "NAVIGATION", {});
    PaneText shown;
    EXPECT_TRUE(pane->waitFor(
        [&](const PaneText& text) {
            return paneRegion(text, {0, 0}, 24, 80) == PaneText(expected.begin() + 1, expected.end());
        },
        screenTimeout, shown))
        << joined(shown);
    EXPECT_TRUE(rowStartsWith(shown, 0, "Line 1 of"));
    EXPECT_NE(shown[23].find("Row=0001"), std::string::npos) << joined(shown);
    EXPECT_EQ(pane->title(), "NAVIGATION");
    pane->sendKeys({"PgDn"});
    EXPECT_TRUE(pane->waitFor(
        [](const PaneText& text) {
            return rowStartsWith(text, 0, "Line 24 of") && text.size() >= 24 &&
                   text[23].find("Row=0024") != std::string::npos;
        },
        screenTimeout, shown))
        << joined(shown);
}

// Larger terminals show the whole screen in their middle; resized at any moment, the screen is
// drawn again where the new size puts it.
TEST_F(ScreenSizeTest, centresTheScreenAndFollowsEveryResize) {
    struct Size {
        int columns;
        int rows;
        ScreenOnPane at;
        int screenRowsShown;
    };
    const std::vector<Size> sizes = {
        {120, 40, {7, 20}, 25}, {80, 24, {0, 0}, 24}, {100, 30, {2, 10}, 25},
        {80, 24, {0, 0}, 24},   {80, 25, {0, 0}, 25},
    };
    std::unique_ptr<TmuxPane> pane = showAt(sizes[0].columns, sizes[0].rows);
    const PaneText expected = expectedScreen(document, "NAVIGATION", {});
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        pane->resize(size.columns, size.rows);
        int firstScreenRow = size.screenRowsShown == 24 ? 1 : 0;
        const ScreenOnPane at = size.at;
        PaneText wanted(expected.begin() + firstScreenRow, expected.end());
        PaneText shown;
        EXPECT_TRUE(pane->waitFor(
            [&](const PaneText& text) {
                return paneRegion(text, at, size.screenRowsShown, 80) == wanted &&
                       paneRegion(text, {0, 0}, at.top, size.columns) == PaneText(static_cast<size_t>(at.top), "") &&
                       paneRegion(text, {at.top, 0}, size.screenRowsShown, at.left) ==
                           PaneText(static_cast<size_t>(size.screenRowsShown), "");
            },
            screenTimeout, shown))
            << joined(shown);
    }
    // One-line moves scroll the window's rows of the centred screen, and the margins stay blank.
    pane->resize(100, 30);
    const Key down{"Down", {0x00, 0x50}};
    const Key up{"Up", {0x00, 0x48}};
    std::vector<Key> keys;
    for (const Key& key : {down, down, up, down}) {
        keys.push_back(key);
        pane->sendKeys({key.tmuxName});
        const PaneText wanted = expectedScreen(document, "NAVIGATION", keys);
        PaneText shown;
        EXPECT_TRUE(pane->waitFor(
            [&](const PaneText& text) {
                return paneRegion(text, {2, 10}, 25, 80) == wanted &&
                       paneRegion(text, {2, 90}, 25, 10) == PaneText(25, "") &&
                       paneRegion(text, {2, 0}, 25, 10) == PaneText(25, "");
            },
            screenTimeout, shown))
            << "after " << keys.size() << " keys:\n"
            << joined(shown);
    }
}

// A terminal smaller than the screen shows a window onto it, which Shift or Alt with the cursor keys
// move: at 60x20 every cell of the screen can be seen.
TEST_F(ScreenSizeTest, movesAWindowOntoTheScreenOnASmallTerminal) {
    std::unique_ptr<TmuxPane> pane = showAt(60, 20);
    const PaneText expected = expectedScreen(document, "NAVIGATION", {});
    std::vector<std::u32string> seen(25, std::u32string(80, U'?'));
    struct Step {
        const char* key;
        ScreenOnPane window;  // the screen cell now at the pane's top-left
    };
    const std::vector<Step> steps = {{"", {0, 0}}, {"S-Right", {0, 20}}, {"S-Down", {5, 20}}, {"M-Left", {5, 0}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        if (*step.key)
            pane->sendKeys({step.key});
        PaneText wanted;
        for (int row = 0; row < 20; ++row) {
            std::u32string line = charactersOf(expected[step.window.top + row]);
            line.resize(80, U' ');
            std::string utf8;
            for (char32_t character : line.substr(step.window.left, 60))
                utf8 += common::utf8Of(character);
            utf8.erase(utf8.find_last_not_of(' ') + 1);
            wanted.push_back(utf8);
        }
        PaneText shown;
        ASSERT_TRUE(pane->waitFor(
            [&](const PaneText& text) {
                return paneRegion(text, {0, 0}, 20, 60) == wanted;
            },
            screenTimeout, shown))
            << "expected:\n"
            << joined(wanted) << "shown:\n"
            << joined(shown);
        for (int row = 0; row < 20; ++row) {
            std::u32string line = charactersOf(paneRegion(shown, {row, 0}, 1, 60)[0]);
            line.resize(60, U' ');
            seen[step.window.top + row].replace(step.window.left, 60, line);
        }
    }
    for (int row = 0; row < 25; ++row) {
        std::u32string line = charactersOf(expected[row]);
        line.resize(80, U' ');
        EXPECT_EQ(seen[row], line) << "row " << row << " was seen whole";
    }
    // The viewer's own keys still act: Down moves the document under the window, which shows the
    // screen from its row 5.
    pane->sendKeys({"Down"});
    PaneText shown;
    EXPECT_TRUE(
        pane->waitFor([](const PaneText& text) { return rowStartsWith(text, 0, "Line 6 of"); }, screenTimeout, shown))
        << joined(shown);
}

// Too small to show anything, the terminal says so and which key still works.
TEST_F(ScreenSizeTest, saysWhichKeyLeavesOnATerminalTooSmall) {
    std::unique_ptr<TmuxPane> pane = showAt(12, 2);
    PaneText shown;
    EXPECT_TRUE(pane->waitFor([](const PaneText& text) { return contains(text, "Esc leaves"); }, screenTimeout, shown))
        << joined(shown);
    pane->sendKeys({"Escape"});
    // The shell's lines do not fit such a pane: that lectern has ended is seen from its processes.
    EXPECT_TRUE(pane->waitFor([&](const PaneText&) { return childNamed(pane->processId(), "lectern") < 0; },
                              screenTimeout, shown));
}

}  // namespace
}  // namespace lectern::testing

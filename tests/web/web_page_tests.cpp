// lectern html's page in Debian's headless chromium: what the page's cells hold after each key,
// compared with the screen the emulated PC holds after the same keys from a key script; files
// offered as downloads and printed through the print dialog; commands never run; the end of the
// viewer; and a screenshot checked pixel by pixel against the PC's palette and font.

#include <gtest/gtest.h>

#include <png.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "browser_tab.h"
#include "frontend/common/found_text.h"
#include "frontend/common/glyphs.h"
#include "frontend/common/palette.h"
#include "frontend/font/pc_font.h"
#include "headless_chromium.h"
#include "image/reader.h"
#include "platform/native/run.h"
#include "platform/pc/machine.h"
#include "support/documents.h"
#include "support/key_script.h"
#include "tests/cli/lectern_process.h"

namespace lectern::testing {
namespace {

using std::chrono::milliseconds;
namespace fs = std::filesystem;

constexpr milliseconds screenTimeout{10000};
// Long enough for more than two steps of the auto-scroll's start speed (8 ticks, 0.44 s).
constexpr milliseconds stillScreenPause{1200};
constexpr int cellWidth = 9;
constexpr int cellHeight = 16;

// A key as the browser sends it and as the key script names it.
struct Key {
    BrowserKey browser;
    const char* scriptName;
};
const Key pageDown{{"PageDown", "PageDown", 0}, "PgDn"};
const Key endKey{{"End", "End", 0}, "End"};
const Key homeKey{{"Home", "Home", 0}, "Home"};
const Key findKey{{"KeyF", "f", 0}, "f"};
const Key writeKey{{"KeyT", "t", 0}, "t"};
const Key enterKey{{"Enter", "Enter", 0}, "Enter"};
const Key functionKey1{{"F1", "F1", 0}, "F1"};
const Key escapeKey{{"Escape", "Escape", 0}, "Esc"};
const Key controlS{{"KeyS", "s", controlModifier}, "Ctrl+S"};
const Key spaceKey{{"Space", " ", 0}, "Space"};

std::string screenText(const std::vector<uint8_t>& cells) {
    std::string text;
    for (int row = 0; row < pc::screenRows; ++row)
        text += common::utf8Text(cells.data() + row * pc::screenColumns * 2, pc::screenColumns, 2) + "\n";
    return text;
}

std::string rowText(const std::vector<uint8_t>& cells, int row) {
    std::string text = common::utf8Text(cells.data() + row * pc::screenColumns * 2, pc::screenColumns, 2);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb& other) const { return red == other.red && green == other.green && blue == other.blue; }
};

Rgb rgbOf(int colour) {
    return Rgb{static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour)};
}

std::ostream& operator<<(std::ostream& stream, const Rgb& colour) {
    return stream << "rgb(" << int(colour.red) << "," << int(colour.green) << "," << int(colour.blue) << ")";
}

// A PNG decoded to RGB rows, through libpng's simplified reader.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGB

    Rgb at(int x, int y) const {
        size_t offset = (static_cast<size_t>(y) * width + x) * 3;
        return Rgb{pixels[offset], pixels[offset + 1], pixels[offset + 2]};
    }
};

std::optional<Picture> decodePng(const std::vector<uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr))
        return std::nullopt;
    return picture;
}

class WebPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { browser = new HeadlessChromium(); }
    static void TearDownTestSuite() {
        delete browser;
        browser = nullptr;
    }

    void SetUp() override {
        if (!browser->failure().empty())
            GTEST_SKIP() << browser->failure();
        char pattern[] = "/tmp/lectern-web-XXXXXX";
        directory = mkdtemp(pattern);
    }
    void TearDown() override {
        if (!directory.empty())
            fs::remove_all(directory);
    }

    // Builds the document into DOC.EXE with lectern build and makes the page of that executable, so
    // that the page and the emulated PC run the very same image.
    std::string pageOf(const std::string& document, const std::vector<std::string>& htmlOptions = {},
                       const std::vector<std::string>& buildOptions = {}) {
        std::ofstream(directory / "doc.txt", std::ios::binary) << document;
        std::vector<std::string> build = {"build", "doc.txt", "-o", "DOC.EXE", "--title", "Web test"};
        build.insert(build.end(), buildOptions.begin(), buildOptions.end());
        LecternRun built = runLectern(build, directory, directory);
        EXPECT_EQ(built.status, 0) << built.errors;
        std::vector<std::string> arguments = {"html", "DOC.EXE", "-o", "doc.html"};
        arguments.insert(arguments.end(), htmlOptions.begin(), htmlOptions.end());
        LecternRun page = runLectern(arguments, directory, directory);
        EXPECT_EQ(page.status, 0) << page.errors;
        std::string bytes = readWholeFile(directory / "DOC.EXE");
        executable.assign(bytes.begin(), bytes.end());
        return "file://" + (directory / "doc.html").string();
    }

    // The screen the emulated PC holds once the viewer has read the keys and waits for the next,
    // and where its cursor is.
    struct PcScreen {
        std::vector<uint8_t> cells;
        int cursorRow = 0;
        int cursorColumn = 0;
    };
    PcScreen expectedScreen(const KeyScript& script, pc::RunEnd end = pc::RunEnd::keysSpent) {
        pc::Machine machine;
        EXPECT_TRUE(machine.setEnvironment({pc::defaultInterpreter}));
        machine.setKeys(script.keys(), script.endTick());
        pc::runNative(machine, executable);
        EXPECT_EQ(machine.runEnd(), end) << machine.faultReason();
        return PcScreen{
            std::vector<uint8_t>(machine.videoMemory().begin(), machine.videoMemory().begin() + pc::screenCells * 2),
            machine.cursor().row, machine.cursor().column};
    }
    std::vector<uint8_t> expectedCells(const KeyScript& script, pc::RunEnd end = pc::RunEnd::keysSpent) {
        return expectedScreen(script, end).cells;
    }

    static bool waitForIdle(BrowserTab& tab) {
        return tab.waitUntil("window.lecternPage !== undefined && lecternPage.idle()", screenTimeout);
    }

    static std::vector<uint8_t> pageCells(BrowserTab& tab) {
        Json cells = tab.evaluate("lecternPage.cells()");
        return cells.is_array() ? cells.get<std::vector<uint8_t>>() : std::vector<uint8_t>();
    }

    // Presses the key in the page and in the script, and checks the page's screen against the
    // emulated PC's once the page waits for the next key.
    void pressAndCompare(BrowserTab& tab, KeyScript& script, const Key& key) {
        tab.press(key.browser);
        script.after(20).press(key.scriptName);
        expectSameScreen(tab, script);
    }

    void expectSameScreen(BrowserTab& tab, const KeyScript& script) {
        ASSERT_TRUE(waitForIdle(tab)) << "the page does not come back for a key";
        std::vector<uint8_t> expected = expectedCells(script);
        std::vector<uint8_t> shown = pageCells(tab);
        EXPECT_EQ(shown, expected) << "expected:\n" << screenText(expected) << "shown:\n" << screenText(shown);
    }

    static HeadlessChromium* browser;
    fs::path directory;
    std::vector<uint8_t> executable;
};

HeadlessChromium* WebPageTest::browser = nullptr;

// The manual's first screen and where the reader's keys take it, cell for cell as on the emulated
// PC: paging, the end, a search typed into the prompt, a bookmark.
TEST_F(WebPageTest, showsTheManualAsTheEmulatedPcDoesKeyByKey) {
    std::string manual = readWholeFile(LECTERN_SAMPLE_DOCUMENT);
    BrowserTab tab(*browser, pageOf(manual));
    ASSERT_EQ(tab.failure(), "");
    KeyScript script;
    expectSameScreen(tab, script);
    for (const Key* key : {&pageDown, &endKey, &homeKey, &functionKey1})
        pressAndCompare(tab, script, *key);
    pressAndCompare(tab, script, findKey);
    tab.type("chapter");
    script.after(20).type("chapter");
    pressAndCompare(tab, script, enterKey);
}

// A document of 400 KB, in the extended layout: End and Home, cell for cell as on the emulated PC.
TEST_F(WebPageTest, showsADocumentOf400KilobytesToItsLastLine) {
    std::string document;
    for (int line = 1; line <= 6700; ++line)
        document += "Line " + std::to_string(line) + " " + std::string(52, static_cast<char>('a' + line % 26)) + "\n";
    BrowserTab tab(*browser, pageOf(document));
    ASSERT_EQ(tab.failure(), "");
    KeyScript script;
    expectSameScreen(tab, script);
    pressAndCompare(tab, script, endKey);
    std::vector<uint8_t> cells = pageCells(tab);
    EXPECT_EQ(rowText(cells, 23).substr(0, 10), "Line 6700 ");
    pressAndCompare(tab, script, homeKey);
}

// A small document's screen, row by row as the reader sees it.
TEST_F(WebPageTest, showsAFixtureAsExpectedRows) {
    BrowserTab tab(*browser, pageOf("First line of the fixture\n\n  Indented third line\n"));
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(waitForIdle(tab));
    std::vector<uint8_t> cells = pageCells(tab);
    ASSERT_EQ(cells.size(), static_cast<size_t>(pc::screenCells * 2));
    EXPECT_EQ(rowText(cells, 0), "                                    Web test");
    EXPECT_EQ(rowText(cells, 1), "First line of the fixture");
    EXPECT_EQ(rowText(cells, 2), "");
    EXPECT_EQ(rowText(cells, 3), "  Indented third line");
    EXPECT_EQ(rowText(cells, 4), "");
    EXPECT_EQ(rowText(cells, 24), "Esc=Quit,T=Write,F=Find,C=Cont,Keys=↑,↓,→,←,PgUp,PgDn,Home,End,Row=0001,Col=001");
}

// Ctrl+S scrolls by itself with the browser's clock; Space pauses it where it is.
TEST_F(WebPageTest, scrollsByItselfUntilSpacePausesIt) {
    BrowserTab tab(*browser, pageOf(navigationDocument()));
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(waitForIdle(tab));
    tab.press(controlS.browser);
    // Row 1 no longer shows line 1.
    ASSERT_TRUE(
        tab.waitUntil("String.fromCharCode(...lecternPage.cells().slice(2 * 80, 2 * 80 + 16)"
                      ".filter((_, i) => i % 2 === 0)) !== 'Line 1 o'",
                      screenTimeout))
        << "the view did not scroll by itself:\n"
        << screenText(pageCells(tab));
    tab.press(spaceKey.browser);
    // The viewer looks at the keys before each wait, so the step under way when Space came is still
    // made (one period, 0.44 s at the start speed); the pause then waits for a key.
    std::this_thread::sleep_for(milliseconds(700));
    std::vector<uint8_t> stopped = pageCells(tab);
    std::this_thread::sleep_for(stillScreenPause);
    std::vector<uint8_t> later = pageCells(tab);
    EXPECT_EQ(later, stopped) << "the view still moves after Space:\n"
                              << screenText(stopped) << "later:\n"
                              << screenText(later);
    // The paused viewer polls the keyboard while it waits; each poll must give the browser its turn,
    // or the key never arrives and the tab hangs.
    tab.press(homeKey.browser);
    EXPECT_TRUE(
        tab.waitUntil("String.fromCharCode(...lecternPage.cells().slice(2 * 80, 2 * 80 + 16)"
                      ".filter((_, i) => i % 2 === 0)) === 'Line 1 o'",
                      screenTimeout))
        << "Home after the pause did not reach the viewer:\n"
        << screenText(pageCells(tab));
}

// While the viewer waits for a key, at its command keys or in the auto-scroll's pause, the page
// sleeps: no timer or frame callback of its script or of the engine runs.
TEST_F(WebPageTest, runsNoTimerWhileTheViewerWaitsForAKey) {
    // Every timer and frame callback counts itself when it runs, whenever it was set.
    auto countTimers = [](HeadlessChromium& chromium, const std::string& session) {
        chromium.call("Page.addScriptToEvaluateOnNewDocument",
                      {{"source",
                        "window.timersRun = 0; for (const name of ['setTimeout', 'setInterval', "
                        "'requestAnimationFrame']) { const original = window[name]; window[name] = "
                        "function (callback, ...rest) { return original.call(window, function (...given) "
                        "{ ++window.timersRun; return callback(...given); }, ...rest); }; }"}},
                      session);
    };
    BrowserTab tab(*browser, pageOf(navigationDocument()), countTimers);
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(waitForIdle(tab));
    struct Wait {
        const char* name;
        std::vector<Key> keys;
    };
    for (const Wait& wait : {Wait{"the command keys", {pageDown}}, Wait{"the pause", {controlS, spaceKey}}}) {
        for (const Key& key : wait.keys) {
            tab.press(key.browser);
            std::this_thread::sleep_for(milliseconds(600));  // a step of the scroll, before the pause
        }
        ASSERT_TRUE(waitForIdle(tab)) << wait.name;
        // The address follows the view once the last move is some way back.
        std::this_thread::sleep_for(milliseconds(700));
        tab.evaluate("window.timersRun = 0");
        std::this_thread::sleep_for(stillScreenPause);
        EXPECT_EQ(tab.evaluate("window.timersRun"), Json(0)) << wait.name;
        EXPECT_EQ(tab.evaluate("lecternPage.idle()"), Json(true)) << wait.name;
    }
}

// A paste goes into the open prompt whole, though it is longer than the keyboard buffer's 15 keys.
TEST_F(WebPageTest, pastesIntoThePromptWhole) {
    BrowserTab tab(*browser, pageOf(navigationDocument()));
    ASSERT_EQ(tab.failure(), "");
    KeyScript script;
    ASSERT_TRUE(waitForIdle(tab));
    pressAndCompare(tab, script, findKey);
    tab.evaluate(
        "(() => { const data = new DataTransfer(); data.setData('text/plain', 'the needle we search');"
        " document.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data})); })()");
    script.after(20).type("the needle we search");
    expectSameScreen(tab, script);
    pressAndCompare(tab, script, enterKey);
    EXPECT_EQ(rowText(pageCells(tab), 1), "Line 77 holds the needle we search for");
}

// On a touch screen the row of the viewer's keys and the screen keyboard's field stand in for keys.
TEST_F(WebPageTest, takesTheOnScreenKeysAndTheTouchKeyboard) {
    BrowserTab tab(*browser, pageOf(navigationDocument()));
    ASSERT_EQ(tab.failure(), "");
    // A touch screen: its coarse pointer shows the row of keys.
    ASSERT_TRUE(browser->call("Emulation.setTouchEmulationEnabled", {{"enabled", true}, {"maxTouchPoints", 1}},
                              tab.sessionId()));
    ASSERT_TRUE(
        tab.waitUntil("getComputedStyle(document.getElementById('touch-keys')).display === 'flex'", screenTimeout));
    ASSERT_TRUE(waitForIdle(tab));
    auto tap = [&tab](const std::string& label) {
        tab.evaluate("[...document.querySelectorAll('#touch-keys button')].find(b => b.textContent === '" + label +
                     "').click()");
    };
    tap("PgDn");
    ASSERT_TRUE(waitForIdle(tab));
    EXPECT_EQ(rowText(pageCells(tab), 1), "Line 24 of the navigation document");
    tap("F Find");
    ASSERT_TRUE(waitForIdle(tab));
    tap("Keyboard");
    browser->call("Input.insertText", {{"text", "needlx"}}, tab.sessionId());
    ASSERT_TRUE(waitForIdle(tab));
    // A touch screen's keyboard sends no key of its own for its backspace, only the field's input.
    tab.evaluate(
        "document.getElementById('typing').dispatchEvent(new InputEvent('beforeinput',"
        " {inputType: 'deleteContentBackward', bubbles: true, cancelable: true}))");
    browser->call("Input.insertText", {{"text", "e"}}, tab.sessionId());
    ASSERT_TRUE(waitForIdle(tab));
    tap("Enter");
    ASSERT_TRUE(waitForIdle(tab));
    EXPECT_EQ(rowText(pageCells(tab), 1), "Line 77 holds the needle we search for");
}

// With --mono the page shows a monochrome display: every pixel of the screen is a grey.
TEST_F(WebPageTest, drawsAMonochromeDisplayInGreys) {
    BrowserTab tab(*browser, pageOf("~0FIntense~07 and ~70reverse~07 text\n", {"--mono"}));
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(waitForIdle(tab));
    Json place = tab.evaluate(
        "(() => { const r = document.getElementById('screen').getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height]; })()");
    ASSERT_TRUE(place.is_array());
    std::optional<Picture> picture = decodePng(tab.screenshot());
    ASSERT_TRUE(picture);
    std::set<int> levels;
    int left = place[0].get<int>();
    int top = place[1].get<int>();
    for (int y = top; y < top + place[3].get<int>(); ++y) {
        for (int x = left; x < left + place[2].get<int>(); ++x) {
            Rgb pixel = picture->at(x, y);
            ASSERT_TRUE(pixel.red == pixel.green && pixel.green == pixel.blue) << pixel << " at " << x << "," << y;
            levels.insert(pixel.red);
        }
    }
    EXPECT_GE(levels.size(), 3u) << "black, grey and white at least";
}

// T writes the document: the page offers it as a download under the name typed, byte for byte.
TEST_F(WebPageTest, offersTheDocumentAsADownloadUnderTheNameTyped) {
    const std::string document = "Line one\nLine two with caf\xC3\xA9\n";
    BrowserTab tab(*browser, pageOf(document));
    ASSERT_EQ(tab.failure(), "");
    fs::path downloads = directory / "downloads";
    fs::create_directory(downloads);
    ASSERT_TRUE(browser->call("Browser.setDownloadBehavior",
                              {{"behavior", "allow"}, {"downloadPath", downloads.string()}, {"eventsEnabled", true}}))
        << browser->lastError();
    ASSERT_TRUE(waitForIdle(tab));
    tab.press(writeKey.browser);
    ASSERT_TRUE(waitForIdle(tab));
    tab.type("saved.txt");
    tab.press(enterKey.browser);
    auto completed = [](const Json& progress) { return progress.value("state", "") == "completed"; };
    ASSERT_TRUE(browser->waitForEvent("Browser.downloadProgress", "", completed, screenTimeout)) << "no download";
    Result<ImageFile> image = readImage(executable);
    ASSERT_TRUE(image);
    std::vector<uint8_t> expected = image.value().document();
    std::string saved = readWholeFile(downloads / "saved.txt");
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), expected);
}

// LPT1 opens the browser's print dialog with the document's text.
TEST_F(WebPageTest, printsThroughThePrintDialog) {
    BrowserTab tab(*browser, pageOf("Printed line one\nPrinted line two\n"));
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(waitForIdle(tab));
    // Headless, the dialog would not show; what matters is that it is asked for with the text.
    tab.evaluate("window.print = () => { window.printedText = document.getElementById('printout').textContent; }");
    tab.press(writeKey.browser);
    ASSERT_TRUE(waitForIdle(tab));
    tab.type("LPT1");
    tab.press(enterKey.browser);
    ASSERT_TRUE(tab.waitUntil("window.printedText !== undefined", screenTimeout)) << "no print dialog";
    EXPECT_EQ(tab.evaluate("window.printedText"), Json("Printed line one\nPrinted line two\n"));
}

// "~/X" runs nothing on a page: the screen names the command and says that it was not run, and the
// viewer's key-wait message follows.
TEST_F(WebPageTest, showsACommandInsteadOfRunningIt) {
    std::string document;
    for (int line = 1; line <= 60; ++line)
        document += line == 31 ? "~/X{del *.*}\n" : "Line " + std::to_string(line) + " of the command document\n";
    BrowserTab tab(*browser, pageOf(document));
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(waitForIdle(tab));
    tab.press(pageDown.browser);
    ASSERT_TRUE(waitForIdle(tab));
    std::string shown = screenText(pageCells(tab));
    EXPECT_NE(shown.find("The document asked to run this command:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("    del *.*"), std::string::npos) << shown;
    EXPECT_NE(shown.find("It was not run: a web page does not run commands."), std::string::npos) << shown;
    tab.press(spaceKey.browser);
    ASSERT_TRUE(waitForIdle(tab));
    EXPECT_EQ(rowText(pageCells(tab), 1), "Line 1 of the command document") << "a key goes back to the top";
}

// Esc ends the viewer: the screen stays as DOS leaves it, and the page offers to start again.
TEST_F(WebPageTest, keepsTheScreenDosLeavesAndStartsAgain) {
    BrowserTab tab(*browser, pageOf(navigationDocument()));
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(waitForIdle(tab));
    std::vector<uint8_t> firstScreen = pageCells(tab);
    tab.press(pageDown.browser);
    ASSERT_TRUE(waitForIdle(tab));
    tab.press(escapeKey.browser);
    ASSERT_TRUE(tab.waitUntil("!lecternPage.running() && !document.getElementById('ended').hidden", screenTimeout));
    KeyScript script;
    script.after(20).press(pageDown.scriptName).after(20).press(escapeKey.scriptName);
    std::vector<uint8_t> expected = expectedCells(script, pc::RunEnd::exited);
    std::vector<uint8_t> shown = pageCells(tab);
    EXPECT_EQ(shown, expected) << "expected:\n" << screenText(expected) << "shown:\n" << screenText(shown);

    tab.evaluate("document.getElementById('start-again').click()");
    ASSERT_TRUE(waitForIdle(tab));
    EXPECT_EQ(pageCells(tab), firstScreen);
    EXPECT_EQ(tab.evaluate("document.getElementById('ended').hidden"), Json(true))
        << "the page still says it is closed";
}

// Where the screen's top left pixel is in a screenshot, for the tests that read pixels at one
// screenshot pixel per PC pixel.
struct ScreenOrigin {
    int left = 0;
    int top = 0;
};

std::optional<ScreenOrigin> screenOrigin(BrowserTab& tab) {
    Json place = tab.evaluate(
        "(() => { const r = document.getElementById('screen').getBoundingClientRect();"
        " return [r.left, r.top, r.width, window.devicePixelRatio]; })()");
    if (!place.is_array() || place[2].get<double>() != 720.0 || place[3].get<double>() != 1.0)
        return std::nullopt;
    return ScreenOrigin{static_cast<int>(place[0].get<double>()), static_cast<int>(place[1].get<double>())};
}

// The first screen as the browser draws it: the header bar in the PC colour of its attribute, and
// a character of the title pixel for pixel as the font has it, with the VGA's blank ninth column.
TEST_F(WebPageTest, drawsThePcColoursAndGlyphs) {
    BrowserTab tab(*browser, pageOf("Pixels\n"));
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(waitForIdle(tab));
    std::optional<ScreenOrigin> origin = screenOrigin(tab);
    ASSERT_TRUE(origin) << "the test expects one pixel per PC pixel";
    const int left = origin->left;
    const int top = origin->top;
    std::optional<Picture> picture = decodePng(tab.screenshot());
    ASSERT_TRUE(picture);
    std::vector<uint8_t> cells = pageCells(tab);

    uint8_t headerAttribute = cells[1];
    common::CellStyle header = common::styleOf(headerAttribute, common::Display::colour, common::ColourDepth::direct);
    EXPECT_EQ(picture->at(left + 2, top + 1), rgbOf(header.background)) << "the header bar's colour";

    // The "W" of the title in the header.
    std::string title = rowText(cells, 0);
    int column = static_cast<int>(title.find('W'));
    ASSERT_GE(column, 0);
    Result<font::PcFont> font = font::PcFont::load();
    ASSERT_TRUE(font) << font.error().fault;
    for (int y = 0; y < cellHeight; ++y) {
        for (int x = 0; x < cellWidth; ++x) {
            bool lit = x < 8 && font.value().isLit('W', static_cast<unsigned>(x), static_cast<unsigned>(y));
            Rgb expected = rgbOf(lit ? header.foreground : header.background);
            EXPECT_EQ(picture->at(left + column * cellWidth + x, top + y), expected) << "pixel " << x << "," << y;
        }
    }
}

// The pixel in a cell's ninth column, top row: its background for every character but the line
// drawing ones, and the text colour in reverse video.
Rgb ninthColumnPixel(const Picture& picture, int left, int top, int cell) {
    return picture.at(left + (cell % pc::screenColumns) * cellWidth + cellWidth - 1,
                      top + cell / pc::screenColumns * cellHeight);
}

// After a search, exactly the found text's cells in the window's first row are drawn in reverse
// video, both times the line holds it and whatever its case, while the page's text keeps the row's
// characters; a search that finds nothing says so in place of the prompt row, to the eye and to
// assistive technology. Either goes with the next key, one that changes nothing on the screen too.
TEST_F(WebPageTest, marksTheFoundTextUntilTheNextKey) {
    std::string document;
    for (int line = 1; line <= 60; ++line)
        document += line == 40 ? "Here the Quarry sits, and quarry again\n"
                               : "Line " + std::to_string(line) + " of plain text\n";
    BrowserTab tab(*browser, pageOf(document));
    ASSERT_EQ(tab.failure(), "");
    std::optional<ScreenOrigin> origin = screenOrigin(tab);
    ASSERT_TRUE(origin) << "the test expects one pixel per PC pixel";
    const int left = origin->left;
    const int top = origin->top;
    KeyScript script;
    ASSERT_TRUE(waitForIdle(tab));

    // Every cell of the window's first row against the mark expected of it.
    auto expectMarked = [&](const std::vector<int>& markedCells, const char* when) {
        std::optional<Picture> picture = decodePng(tab.screenshot());
        ASSERT_TRUE(picture);
        std::vector<uint8_t> cells = pageCells(tab);
        for (int cell = pc::screenColumns; cell < 2 * pc::screenColumns; ++cell) {
            common::CellStyle style = common::styleOf(cells[static_cast<size_t>(cell) * 2 + 1], common::Display::colour,
                                                      common::ColourDepth::direct);
            bool marked = std::find(markedCells.begin(), markedCells.end(), cell) != markedCells.end();
            EXPECT_EQ(ninthColumnPixel(*picture, left, top, cell), rgbOf(marked ? style.foreground : style.background))
                << when << ": cell " << cell % pc::screenColumns << (marked ? " is not reversed" : " is reversed");
        }
    };

    pressAndCompare(tab, script, findKey);
    tab.type("quarry");
    script.after(20).type("quarry");
    pressAndCompare(tab, script, enterKey);
    const std::string found = rowText(pageCells(tab), 1);
    ASSERT_EQ(found, "Here the Quarry sits, and quarry again");
    std::vector<int> expected;
    for (size_t at : {found.find("Quarry"), found.find("quarry")})
        for (size_t index = 0; index < 6; ++index)
            expected.push_back(pc::screenColumns + static_cast<int>(at + index));
    expectMarked(expected, "after the search");
    EXPECT_EQ(tab.evaluate("lecternPage.markedCells()"), Json(expected));
    EXPECT_EQ(tab.evaluate("document.getElementById('text-layer').children[1].textContent"), Json(found))
        << "the text layer keeps the row's characters";

    // A key the viewer takes and does nothing with.
    const Key inert{{"KeyZ", "z", 0}, "z"};
    pressAndCompare(tab, script, inert);
    ASSERT_EQ(rowText(pageCells(tab), 1), found) << "the test needs a key that leaves the screen";
    expectMarked({}, "after the next key");
    EXPECT_EQ(tab.evaluate("lecternPage.markedCells()"), Json(std::vector<int>()));

    pressAndCompare(tab, script, findKey);
    tab.type("absent");
    script.after(20).type("absent");
    tab.press(enterKey.browser);
    script.after(20).press(enterKey.scriptName);
    ASSERT_TRUE(waitForIdle(tab));
    EXPECT_EQ(rowText(pageCells(tab), pc::screenRows - 1), common::notFoundNotice);
    EXPECT_EQ(tab.evaluate("document.getElementById('spoken-status').textContent"), Json(common::notFoundNotice));
    EXPECT_EQ(tab.evaluate("document.getElementById('text-layer').children[24].textContent"),
              Json(common::notFoundNotice));
    expectMarked({}, "after a search that finds nothing");
    // The next key gives the page the footer the emulated PC shows.
    pressAndCompare(tab, script, inert);
}

// Whether a pixel of a cell is lit as the VGA draws it: the glyph's eight columns, a ninth that
// continues the eighth for the line-drawing characters C0h to DFh, and the underline's scan line.
bool litAsTheVgaDrawsIt(const font::PcFont& font, uint8_t character, bool underline, int x, int y) {
    if (underline && y == 14)
        return true;
    if (x == 8)
        return character >= 0xC0 && character <= 0xDF && font.isLit(character, 7, static_cast<unsigned>(y));
    return font.isLit(character, static_cast<unsigned>(x), static_cast<unsigned>(y));
}

// Compares every pixel of the screen in a screenshot with the cells as the font and palette draw
// them, the cursor's cell left out; reports the first cells that differ.
void expectScreenDrawn(const Picture& picture, ScreenOrigin origin, const std::vector<uint8_t>& cells,
                       common::Display display, int cursorCell, const char* when) {
    Result<font::PcFont> font = font::PcFont::load();
    ASSERT_TRUE(font) << font.error().fault;
    int wrongCells = 0;
    for (int cell = 0; cell < pc::screenCells && wrongCells < 5; ++cell) {
        if (cell == cursorCell)
            continue;
        uint8_t character = cells[static_cast<size_t>(cell) * 2];
        common::CellStyle style =
            common::styleOf(cells[static_cast<size_t>(cell) * 2 + 1], display, common::ColourDepth::direct);
        int left = origin.left + cell % pc::screenColumns * cellWidth;
        int top = origin.top + cell / pc::screenColumns * cellHeight;
        for (int y = 0; y < cellHeight; ++y) {
            int x = 0;
            for (; x < cellWidth; ++x) {
                bool lit = litAsTheVgaDrawsIt(font.value(), character, style.underline, x, y);
                if (!(picture.at(left + x, top + y) == rgbOf(lit ? style.foreground : style.background)))
                    break;
            }
            if (x < cellWidth) {
                ADD_FAILURE() << when << ": row " << cell / pc::screenColumns << " column " << cell % pc::screenColumns
                              << " (character " << int(character) << ") differs at pixel " << x << "," << y << ": "
                              << picture.at(left + x, top + y);
                ++wrongCells;
                break;
            }
        }
    }
}

// Every cell of the screen pixel for pixel as the font and palette have it, on the first screen
// and after a move that redraws part of it: colours, line drawing that joins across the ninth
// column, and on a monochrome display the underline.
TEST_F(WebPageTest, drawsEveryCellAsTheFontAndPaletteHaveIt) {
    struct Case {
        const char* name;
        std::string document;
        std::vector<std::string> htmlOptions;
        common::Display display;
    };
    std::string boxes =
        "~1F\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90\xE2\x95\x97~07 ~4E\xE2\x94\x80\xE2\x94\x80 red ~07"
        "\xE2\x96\x80\xE2\x96\x84\xE2\x96\x88 \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93 shades\n";  // ╔══╗ ── ▀▄█ ░▒▓
    std::string underlined = "~01Underlined~07 and ~09bright underlined~07 text\n";
    std::string lines;
    for (int line = 2; line <= 60; ++line)
        lines += "Line " + std::to_string(line) +
                 " \xE2\x94\x80\xE2\x94\x80\xE2\x94\xBC\xE2\x94\x80\xE2\x94\x80 ~0Aof~07 the text\n";
    for (const Case& test : {Case{"colour", boxes + lines, {}, common::Display::colour},
                             Case{"monochrome", underlined + lines, {"--mono"}, common::Display::monochrome}}) {
        fs::remove(directory / "DOC.EXE");
        fs::remove(directory / "doc.html");
        BrowserTab tab(*browser, pageOf(test.document, test.htmlOptions));
        ASSERT_EQ(tab.failure(), "");
        ASSERT_TRUE(waitForIdle(tab));
        std::optional<ScreenOrigin> origin = screenOrigin(tab);
        ASSERT_TRUE(origin) << "the test expects one pixel per PC pixel";
        KeyScript script;
        for (const char* step : {"the first screen", "after Down"}) {
            if (step != std::string("the first screen")) {
                tab.press({"ArrowDown", "ArrowDown", 0});
                script.after(20).press("Down");
                ASSERT_TRUE(waitForIdle(tab));
            }
            PcScreen expected = expectedScreen(script);
            ASSERT_EQ(pageCells(tab), expected.cells) << test.name << ", " << step;
            std::optional<Picture> picture = decodePng(tab.screenshot());
            ASSERT_TRUE(picture);
            expectScreenDrawn(*picture, *origin, expected.cells, test.display,
                              expected.cursorRow * pc::screenColumns + expected.cursorColumn,
                              (std::string(test.name) + ", " + step).c_str());
        }
    }
}

// The cursor is drawn where the PC has it: its cell's two scan lines, 13 and 14, in the cell's text
// colour. It blinks, starts lit after a key or a move, and stops blinking lit after a few seconds,
// so that a page the reader only reads lets the browser stop drawing; a key starts it again.
// The blink is stood still by the browser's animation rate, and moved on by the test.
TEST_F(WebPageTest, drawsTheCursorWhereThePcHasItAndBlinksAWhile) {
    BrowserTab tab(*browser, pageOf(navigationDocument()));
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(waitForIdle(tab));
    std::optional<ScreenOrigin> origin = screenOrigin(tab);
    ASSERT_TRUE(origin) << "the test expects one pixel per PC pixel";
    Result<font::PcFont> font = font::PcFont::load();
    ASSERT_TRUE(font) << font.error().fault;
    // The page's animations stand still unless the test moves them on.
    ASSERT_TRUE(browser->call("Animation.enable", Json::object(), tab.sessionId()));
    auto animationRate = [&](double rate) {
        ASSERT_TRUE(browser->call("Animation.setPlaybackRate", {{"playbackRate", rate}}, tab.sessionId()));
    };
    animationRate(0);
    const std::string blinks = "document.getElementById('cursor').getAnimations().length";
    const std::string opacity = "getComputedStyle(document.getElementById('cursor')).opacity";
    auto expectCursorLit = [&](const PcScreen& expected, const char* when) {
        ASSERT_EQ(pageCells(tab), expected.cells) << when;
        ASSERT_EQ(tab.evaluate(opacity), Json("1")) << when << ": the cursor is dark";
        size_t cell = (static_cast<size_t>(expected.cursorRow) * pc::screenColumns + expected.cursorColumn) * 2;
        uint8_t character = expected.cells[cell];
        common::CellStyle style =
            common::styleOf(expected.cells[cell + 1], common::Display::colour, common::ColourDepth::direct);
        std::optional<Picture> picture = decodePng(tab.screenshot());
        ASSERT_TRUE(picture);
        int left = origin->left + expected.cursorColumn * cellWidth;
        int top = origin->top + expected.cursorRow * cellHeight;
        for (int y = 12; y < cellHeight; ++y) {
            for (int x = 0; x < cellWidth; ++x) {
                bool lit = y == 13 || y == 14 || litAsTheVgaDrawsIt(font.value(), character, false, x, y);
                ASSERT_EQ(picture->at(left + x, top + y), rgbOf(lit ? style.foreground : style.background))
                    << when << ": the cursor at row " << expected.cursorRow << " column " << expected.cursorColumn
                    << ", pixel " << x << "," << y;
            }
        }
    };
    // The blink's dark half, as a blink under way may be when the next key comes.
    auto darken = [&] {
        tab.evaluate("document.getElementById('cursor').getAnimations().forEach(a => { a.currentTime = 300; })");
        ASSERT_EQ(tab.evaluate(opacity), Json("0")) << "the cursor does not blink";
    };
    // A key that moves nothing, so that a blink is under way however long the page took to load;
    // then the same key, and one that moves the cursor into the search prompt.
    const Key inert{{"KeyZ", "z", 0}, "z"};
    KeyScript script;
    tab.press(inert.browser);
    script.after(20).press(inert.scriptName);
    ASSERT_TRUE(waitForIdle(tab));
    for (const Key* key : {&inert, &findKey}) {
        darken();
        tab.press(key->browser);
        script.after(20).press(key->scriptName);
        ASSERT_TRUE(waitForIdle(tab));
        expectCursorLit(expectedScreen(script), key->scriptName);
    }
    // Run fast, the blink ends and leaves the cursor lit; a key starts it again, and it ends again.
    animationRate(20);
    for (const char* when : {"after the move", "after the next key"}) {
        EXPECT_TRUE(tab.waitUntil(blinks + " === 0", screenTimeout)) << when << ": the cursor blinks on";
        EXPECT_EQ(tab.evaluate(opacity), Json("1")) << when;
        if (when == std::string("after the move")) {
            animationRate(0);
            expectCursorLit(expectedScreen(script), "once the blink has ended");
            tab.press({"KeyN", "n", 0});
            script.after(20).press("n");
            ASSERT_TRUE(waitForIdle(tab));
            EXPECT_EQ(tab.evaluate(blinks), Json(1)) << "a key does not start the blink again";
            expectCursorLit(expectedScreen(script), "after a key once the blink has ended");
            animationRate(20);
        }
    }
    // A move that no key of the page brings, the first screen of a new run, starts the blink lit too.
    animationRate(0);
    tab.press(escapeKey.browser);  // out of the prompt
    script.after(20).press(escapeKey.scriptName);
    ASSERT_TRUE(waitForIdle(tab));
    tab.press(escapeKey.browser);
    script.after(20).press(escapeKey.scriptName);
    ASSERT_TRUE(tab.waitUntil("!lecternPage.running()", screenTimeout));
    darken();
    tab.evaluate("document.getElementById('start-again').click()");
    ASSERT_TRUE(waitForIdle(tab));
    expectCursorLit(expectedScreen(KeyScript()), "the first screen of a new run");
}

// The browser keeps its own shortcuts (copy, paste, find, and the keys the viewer has no use for):
// the page lets their default happen. The viewer's keys are the page's, Alt with a letter too,
// which is not the letter: in the search prompt it types nothing.
TEST_F(WebPageTest, leavesTheBrowsersShortcutsToTheBrowser) {
    BrowserTab tab(*browser, pageOf(navigationDocument()));
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(waitForIdle(tab));
    // A listener after the page's own sees whether the page kept the key from the browser.
    tab.evaluate("window.addEventListener('keydown', e => { window.keptFromBrowser = e.defaultPrevented; })");
    struct Case {
        BrowserKey key;
        bool kept;
    };
    const int metaModifier = 4;
    for (const Case& test : {Case{{"KeyC", "c", controlModifier}, false}, Case{{"KeyV", "v", controlModifier}, false},
                             Case{{"KeyF", "f", controlModifier}, false}, Case{{"KeyG", "g", controlModifier}, false},
                             Case{{"KeyC", "c", metaModifier}, false}, Case{{"Digit1", "1", controlModifier}, false},
                             Case{{"KeyZ", "z", 0}, true}, Case{{"ArrowDown", "ArrowDown", 0}, true},
                             Case{{"KeyF", "f", 0}, true}, Case{{"KeyF", "f", altModifier}, true}}) {
        tab.evaluate("window.keptFromBrowser = undefined");
        tab.press(test.key);
        EXPECT_EQ(tab.evaluate("window.keptFromBrowser"), Json(test.kept))
            << test.key.code << " with " << test.key.modifiers;
        ASSERT_TRUE(waitForIdle(tab));
    }
    KeyScript script;
    const Keystroke altF{0x00, 0x21};
    script.after(20).press("z").after(20).press("Down").after(20).press("f").after(20).press(altF);
    std::vector<uint8_t> expected = expectedCells(script);
    EXPECT_EQ(pageCells(tab), expected) << "expected:\n"
                                        << screenText(expected) << "shown:\n"
                                        << screenText(pageCells(tab));
}

// ---- The page as text: selection, find, assistive technology, no script, addresses, phones.

// Where a cell of the screen is in the page, in CSS pixels: its left and top edge.
struct CellPlace {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

CellPlace screenPlace(BrowserTab& tab) {
    Json place = tab.evaluate(
        "(() => { const r = document.getElementById('screen-box').getBoundingClientRect();"
        " return [r.left, r.top, r.width / 80, r.height / 25]; })()");
    if (!place.is_array())
        return CellPlace{};
    return CellPlace{place[0].get<double>(), place[1].get<double>(), place[2].get<double>(), place[3].get<double>()};
}

// Drags the mouse from one point to another with the left button held, as a reader selects text.
void dragMouse(HeadlessChromium& browser, BrowserTab& tab, double fromX, double fromY, double toX, double toY) {
    auto mouse = [&](const char* type, double x, double y, int buttons) {
        browser.call("Input.dispatchMouseEvent",
                     {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"buttons", buttons}, {"clickCount", 1}},
                     tab.sessionId());
    };
    mouse("mousePressed", fromX, fromY, 1);
    for (int step = 1; step <= 4; ++step)
        mouse("mouseMoved", fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4, 1);
    mouse("mouseReleased", toX, toY, 0);
}

std::string windowRowsText(const std::vector<uint8_t>& cells) {
    std::string text;
    for (int row = 1; row <= 23; ++row)
        text += (row > 1 ? "\n" : "") + rowText(cells, row);
    return text;
}

// A document with a word found nowhere but on line 300.
std::string longDocument() {
    std::string text;
    for (int line = 1; line <= 400; ++line)
        text += line == 300 ? "Line 300 holds the word quixotic\n"
                            : "Line " + std::to_string(line) + " of the long document\n";
    return text;
}

// The mouse selects rows of the screen as text, the code page's glyphs read as Unicode (box drawing,
// accents, the footer's arrows), and the selection stays while the screen does.
TEST_F(WebPageTest, selectsTheScreensRowsAsUnicodeText) {
    BrowserTab tab(*browser, pageOf("First line\n\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 caf\xC3\xA9 \xC2\xBD\n"
                                    "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x98 \xC3\xA0 la ligne\nFourth line\n"));
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(waitForIdle(tab));
    std::vector<uint8_t> cells = pageCells(tab);
    ASSERT_EQ(rowText(cells, 2), "┌─┐ café ½");
    struct Case {
        int firstRow;
        int lastRow;
    };
    for (const Case& selected : {Case{2, 3}, Case{24, 24}}) {
        CellPlace place = screenPlace(tab);
        dragMouse(*browser, tab, place.left + place.width * 0.2, place.top + place.height * (selected.firstRow + 0.5),
                  place.left + place.width * 79.8, place.top + place.height * (selected.lastRow + 0.5));
        std::string expected;
        for (int row = selected.firstRow; row <= selected.lastRow; ++row)
            expected += (row > selected.firstRow ? "\n" : "") + rowText(cells, row);
        // A selection that reaches past the end of the last row may take its line break too.
        EXPECT_EQ(tab.evaluate("getSelection().toString().replace(/\\n$/, '')"), Json(expected))
            << "rows " << selected.firstRow;
    }
    // Home at the top draws the same screen again: the selection of the footer stays.
    tab.press(homeKey.browser);
    ASSERT_TRUE(waitForIdle(tab));
    EXPECT_EQ(tab.evaluate("getSelection().toString().replace(/\\n$/, '')"), Json(rowText(cells, 24)));
}

// The mouse selects the cells it is dragged over, at one PC pixel a CSS pixel and on a large
// window, where the screen takes the largest whole scale that fits and sits in the middle; a
// resize of the window fits the screen again.
TEST_F(WebPageTest, selectsTheCellsUnderTheMouseAtEverySize) {
    BrowserTab tab(*browser, pageOf(navigationDocument()));
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(waitForIdle(tab));
    const std::string row = rowText(pageCells(tab), 2);
    ASSERT_EQ(row, "Line 2 of the navigation document");
    struct Window {
        int width;
        int height;
        int scale;
    };
    for (const Window& window : {Window{800, 600, 1}, Window{1300, 860, 1}, Window{1600, 1000, 2}}) {
        ASSERT_TRUE(browser->call(
            "Emulation.setDeviceMetricsOverride",
            {{"width", window.width}, {"height", window.height}, {"deviceScaleFactor", 1}, {"mobile", false}},
            tab.sessionId()));
        ASSERT_TRUE(tab.waitUntil("innerWidth === " + std::to_string(window.width), screenTimeout));
        // The resize event comes before the next frame.
        tab.evaluate("new Promise(done => requestAnimationFrame(() => setTimeout(done, 0)))");
        CellPlace cell = screenPlace(tab);
        EXPECT_EQ(cell.width * 80, 720.0 * window.scale) << window.width << "x" << window.height;
        EXPECT_NEAR(cell.left, (window.width - cell.width * 80) / 2, 1.0) << window.width << "x" << window.height;
        EXPECT_LE(cell.top + cell.height * 25, window.height) << window.width << "x" << window.height;
        // From the middle of column 5 to the middle of column 14 of row 2: the ten cells' text.
        dragMouse(*browser, tab, cell.left + cell.width * 5.4, cell.top + cell.height * 2.5,
                  cell.left + cell.width * 14.6, cell.top + cell.height * 2.5);
        EXPECT_EQ(tab.evaluate("getSelection().toString()"), Json(row.substr(5, 10)))
            << window.width << "x" << window.height;
    }
}

// One finger drags the document as the cursor keys move it: a line for every cell's height it
// crosses, a column for every cell's width.
TEST_F(WebPageTest, scrollsTheDocumentWithASwipe) {
    std::string document;
    for (int line = 1; line <= 100; ++line)
        document += "Line " + std::to_string(line) + " " + std::string(120, static_cast<char>('a' + line % 26)) + "\n";
    BrowserTab tab(*browser, pageOf(document));
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(browser->call("Emulation.setTouchEmulationEnabled", {{"enabled", true}, {"maxTouchPoints", 1}},
                              tab.sessionId()));
    ASSERT_TRUE(waitForIdle(tab));
    struct Swipe {
        const char* name;
        double cellsRight;
        double cellsDown;
        const char* keys;  // the same moves as keys
    };
    KeyScript script;
    for (const Swipe& swipe : {Swipe{"up", 0, -3.6, "Down*3"}, Swipe{"down", 0, 1.7, "Up"},
                               Swipe{"to the left", -3.5, 0, "Right*3"}, Swipe{"to the right", 2.4, 0, "Left*2"}}) {
        CellPlace cell = screenPlace(tab);
        double x = cell.left + cell.width * 40;
        double y = cell.top + cell.height * 12;
        auto touch = [&](const char* type, double toX, double toY) {
            Json points = std::string(type) == "touchEnd" ? Json::array() : Json::array({{{"x", toX}, {"y", toY}}});
            browser->call("Input.dispatchTouchEvent", {{"type", type}, {"touchPoints", points}}, tab.sessionId());
        };
        touch("touchStart", x, y);
        for (int step = 1; step <= 3; ++step)
            touch("touchMove", x + cell.width * swipe.cellsRight * step / 3,
                  y + cell.height * swipe.cellsDown * step / 3);
        touch("touchEnd", 0, 0);
        std::string keys = swipe.keys;
        size_t times = keys.find('*');
        script.after(20).press(keys.substr(0, times),
                               times == std::string::npos ? 1 : std::stoi(keys.substr(times + 1)));
        ASSERT_TRUE(waitForIdle(tab)) << swipe.name;
        std::vector<uint8_t> expected = expectedCells(script);
        std::vector<uint8_t> shown = pageCells(tab);
        EXPECT_TRUE(shown == expected) << "a swipe " << swipe.name << "; expected:\n"
                                       << rowText(expected, 1) << "\n"
                                       << rowText(expected, 24) << "\nshown:\n"
                                       << rowText(shown, 1) << "\n"
                                       << rowText(shown, 24);
    }
}

// The browser's find searches the whole document, not only the screen, and a match brings the
// viewer to its line: window.find(), which selects the match, and the find bar, which scrolls the
// text to it.
TEST_F(WebPageTest, findsTextAnywhereInTheDocumentAndShowsItsLine) {
    const std::string url = pageOf(longDocument());
    {
        BrowserTab tab(*browser, url);
        ASSERT_EQ(tab.failure(), "");
        ASSERT_TRUE(waitForIdle(tab));
        EXPECT_EQ(tab.evaluate("window.find('quixotic')"), Json(true));
        ASSERT_TRUE(tab.waitUntil("lecternPage.idle() && lecternPage.topLine() === 299", screenTimeout))
            << screenText(pageCells(tab));
        std::vector<uint8_t> cells = pageCells(tab);
        EXPECT_EQ(rowText(cells, 1), "Line 300 holds the word quixotic");
        EXPECT_NE(rowText(cells, 24).find("Row=0300"), std::string::npos) << rowText(cells, 24);
    }
    BrowserTab tab(*browser, url);
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(waitForIdle(tab));
    ASSERT_TRUE(tab.waitUntil("document.getElementById('findable') !== null", screenTimeout));
    // Counted by a listener behind the page's own, so that a count past the one before a scroll says
    // that the page has seen the scroll: a view that must stay put is looked at only after that.
    tab.evaluate(
        "window.scrollsSeen = 0; document.getElementById('findable').addEventListener('scroll', () => "
        "++window.scrollsSeen)");
    // A match on the window's last row leaves the view; one on the line below brings that line to
    // the top, and so does one far away.
    struct Case {
        int line;  // from 0
        int topLine;
    };
    for (const Case& match : {Case{22, 0}, Case{23, 23}, Case{299, 299}}) {
        const std::string seenBefore = tab.evaluate("window.scrollsSeen").dump();
        tab.evaluate(
            "(() => { const text = document.getElementById('findable');"
            " text.scrollTop = " +
            std::to_string(match.line) + " * 20 + 10 - text.clientHeight / 2; })()");
        EXPECT_TRUE(
            tab.waitUntil("window.scrollsSeen > " + seenBefore +
                              " && lecternPage.idle() && lecternPage.topLine() === " + std::to_string(match.topLine),
                          screenTimeout))
            << "a match on line " << match.line + 1 << ":\n"
            << screenText(pageCells(tab));
    }
}

// Assistive technology reads the screen: a live region holds the window's rows after each move and
// another the footer, with a prompt and its field; every control has a name.
TEST_F(WebPageTest, readsTheScreenToAssistiveTechnology) {
    BrowserTab tab(*browser, pageOf(navigationDocument()));
    ASSERT_EQ(tab.failure(), "");
    // A touch screen, so that the row of keys is there too.
    ASSERT_TRUE(browser->call("Emulation.setTouchEmulationEnabled", {{"enabled", true}, {"maxTouchPoints", 1}},
                              tab.sessionId()));
    ASSERT_TRUE(waitForIdle(tab));
    tab.press(pageDown.browser);
    ASSERT_TRUE(waitForIdle(tab));
    std::vector<uint8_t> cells = pageCells(tab);
    EXPECT_EQ(tab.evaluate("document.getElementById('spoken-window').textContent"), Json(windowRowsText(cells)));
    EXPECT_EQ(tab.evaluate("document.getElementById('spoken-status').textContent"), Json(rowText(cells, 24)));
    tab.press(findKey.browser);
    ASSERT_TRUE(waitForIdle(tab));
    tab.type("need");
    ASSERT_TRUE(tab.waitUntil("document.getElementById('spoken-status').textContent.includes('need')", screenTimeout));
    EXPECT_EQ(tab.evaluate("document.getElementById('spoken-status').textContent"), Json(rowText(pageCells(tab), 24)));

    ASSERT_TRUE(browser->call("Accessibility.enable", Json::object(), tab.sessionId()));
    std::optional<Json> tree = browser->call("Accessibility.getFullAXTree", Json::object(), tab.sessionId());
    ASSERT_TRUE(tree) << browser->lastError();
    std::set<std::string> controlNames;
    bool windowTextRead = false;
    bool liveRegion = false;
    for (const Json& node : (*tree)["nodes"]) {
        if (node.value("ignored", false))
            continue;
        std::string role = node.contains("role") ? node["role"].value("value", "") : "";
        std::string name = node.contains("name") ? node["name"].value("value", "") : "";
        if (role == "button" || role == "textbox") {
            EXPECT_NE(name, "") << "a " << role << " without a name";
            controlNames.insert(name);
        }
        if (name.find("Line 24 of the navigation document") != std::string::npos)
            windowTextRead = true;
        for (const Json& property : node.value("properties", Json::array()))
            if (property.value("name", "") == "live" && property["value"].value("value", "") == "polite")
                liveRegion = true;
    }
    EXPECT_TRUE(controlNames.count("Page down")) << "the row of keys is read";
    EXPECT_TRUE(controlNames.count("Text for the viewer's prompt"));
    EXPECT_TRUE(windowTextRead) << "the window's text is in the tree";
    EXPECT_TRUE(liveRegion);
}

// Without JavaScript the page is the document's text under its title; the head names the document
// and describes it by its first lines.
TEST_F(WebPageTest, showsTheWholeDocumentWithoutJavaScript) {
    std::string document = "~0FFirst~07 words ~~ and ~{braces}\n";
    for (int line = 2; line <= 60; ++line)
        document += "Line " + std::to_string(line) + " <of> the text & more\n";
    auto noScript = [](HeadlessChromium& chromium, const std::string& session) {
        chromium.call("Emulation.setScriptExecutionDisabled", {{"value", true}}, session);
    };
    BrowserTab tab(*browser, pageOf(document), noScript);
    ASSERT_EQ(tab.failure(), "");
    Json text = tab.evaluate("document.body.innerText");
    ASSERT_TRUE(text.is_string()) << "the page's text cannot be read";
    std::string shown = text.get<std::string>();
    EXPECT_NE(shown.find("Web test\n"), std::string::npos) << shown.substr(0, 200);
    EXPECT_NE(shown.find("First words ~ and {braces}\nLine 2 <of> the text & more\n"), std::string::npos)
        << shown.substr(0, 300);
    EXPECT_NE(shown.find("Line 60 <of> the text & more"), std::string::npos);
    EXPECT_EQ(tab.evaluate("lecternPage === undefined"), Json()) << "no script ran";
    EXPECT_EQ(tab.evaluate("document.title"), Json("Web test"));
    Json description = tab.evaluate("document.querySelector('meta[name=description]').content");
    ASSERT_TRUE(description.is_string());
    EXPECT_EQ(description.get<std::string>().rfind("First words ~ and {braces} Line 2 <of> the text & more", 0), 0u)
        << description;
}

// "#line=N" opens with line N at the top, and the address follows the view; "#find=" opens at the
// first match.
TEST_F(WebPageTest, opensAtTheLineOrMatchTheAddressNames) {
    const std::string url = pageOf(navigationDocument());
    {
        BrowserTab tab(*browser, url + "#line=120");
        ASSERT_EQ(tab.failure(), "");
        ASSERT_TRUE(tab.waitUntil("lecternPage.idle() && lecternPage.topLine() === 119", screenTimeout))
            << screenText(pageCells(tab));
        EXPECT_NE(rowText(pageCells(tab), 24).find("Row=0120"), std::string::npos);
        tab.press(pageDown.browser);
        EXPECT_TRUE(tab.waitUntil("location.hash === '#line=143'", screenTimeout)) << tab.evaluate("location.hash");
        tab.press(homeKey.browser);
        EXPECT_TRUE(tab.waitUntil("location.hash === '#line=1'", screenTimeout)) << tab.evaluate("location.hash");
    }
    {
        BrowserTab tab(*browser, url + "#find=needle");
        ASSERT_EQ(tab.failure(), "");
        ASSERT_TRUE(tab.waitUntil("lecternPage.idle() && lecternPage.topLine() !== 0", screenTimeout));
        EXPECT_EQ(rowText(pageCells(tab), 1), "Line 77 holds the needle we search for");
    }
    // Go to line's field holds four digits: a longer number names no line the page can ask for, in
    // a document long enough to have a line of its first four.
    std::string longer;
    for (int line = 1; line <= 1500; ++line)
        longer += "Line " + std::to_string(line) + "\n";
    fs::remove(directory / "DOC.EXE");
    fs::remove(directory / "doc.html");
    BrowserTab tab(*browser, pageOf(longer) + "#line=12345");
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(tab.waitUntil("lecternPage.idle() && document.getElementById('findable') !== null", screenTimeout));
    EXPECT_EQ(tab.evaluate("lecternPage.topLine()"), Json(0)) << screenText(pageCells(tab));
}

// On a phone on its side the screen's text is large enough to read and the row of keys is on the
// screen; upright, the screen takes the width and the page says to turn the phone.
TEST_F(WebPageTest, fitsAPhoneOnItsSideAndUpright) {
    const std::string url = pageOf(navigationDocument());
    struct Phone {
        int width;
        int height;
        const char* orientation;
    };
    for (const Phone& phone : {Phone{844, 390, "landscapePrimary"}, Phone{390, 844, "portraitPrimary"}}) {
        auto asPhone = [&phone](HeadlessChromium& chromium, const std::string& session) {
            chromium.call(
                "Emulation.setDeviceMetricsOverride",
                {{"width", phone.width},
                 {"height", phone.height},
                 {"deviceScaleFactor", 3},
                 {"mobile", true},
                 {"screenOrientation", {{"type", phone.orientation}, {"angle", phone.width > phone.height ? 90 : 0}}}},
                session);
            chromium.call("Emulation.setTouchEmulationEnabled", {{"enabled", true}, {"maxTouchPoints", 5}}, session);
        };
        BrowserTab tab(*browser, url, asPhone);
        ASSERT_EQ(tab.failure(), "");
        ASSERT_TRUE(waitForIdle(tab));
        CellPlace cell = screenPlace(tab);
        Json keys = tab.evaluate(
            "(() => { const r = document.getElementById('touch-keys').getBoundingClientRect();"
            " return [r.top, r.bottom, innerHeight, Math.min(...[...document.querySelectorAll("
            "'#touch-keys button')].map(b => b.getBoundingClientRect().height))]; })()");
        ASSERT_TRUE(keys.is_array());
        EXPECT_LE(keys[1].get<double>(), keys[2].get<double>()) << phone.orientation << ": the keys are off the screen";
        EXPECT_GE(keys[3].get<double>(), 24.0) << phone.orientation << ": keys too small to tap";
        bool hinted =
            tab.evaluate("getComputedStyle(document.getElementById('turn-hint')).display !== 'none'") == Json(true);
        if (phone.width > phone.height) {
            EXPECT_GE(cell.height, 9.0) << "cells of " << cell.height << " CSS pixels";
            EXPECT_FALSE(hinted);
        } else {
            EXPECT_NEAR(cell.width * 80, phone.width, 1.0)
                << "the screen fits the width "
                << tab.evaluate("[innerWidth, document.documentElement.scrollWidth, devicePixelRatio]");
            EXPECT_TRUE(hinted);
        }
    }
}

// A page of a document built for code page 866 draws its bytes with that page's glyphs: the first
// letters of the text pixel for pixel as the Cyrillic font has them.
TEST_F(WebPageTest, drawsTheGlyphsOfTheImagesCodePage) {
    BrowserTab tab(*browser, pageOf("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n", {},
                                    {"--code-page", "866"}));  // "Привет"
    ASSERT_EQ(tab.failure(), "");
    ASSERT_TRUE(waitForIdle(tab));
    std::optional<ScreenOrigin> origin = screenOrigin(tab);
    ASSERT_TRUE(origin) << "the test expects one pixel per PC pixel";
    const int left = origin->left;
    const int top = origin->top;
    std::optional<Picture> picture = decodePng(tab.screenshot());
    ASSERT_TRUE(picture);
    std::vector<uint8_t> cells = pageCells(tab);
    ASSERT_EQ(cells.size(), pc::screenCells * 2u);
    Result<font::PcFont> cyrillic = font::PcFont::load(font::PcFont::defaultDirectory, DosCodePage::cp866);
    ASSERT_TRUE(cyrillic) << cyrillic.error().fault;
    const uint8_t letters[] = {0x8F, 0xE0, 0xA8};  // П р и in code page 866
    for (int column = 0; column < 3; ++column) {
        size_t cell = (pc::screenColumns + column) * 2u;
        ASSERT_EQ(cells[cell], letters[column]);
        common::CellStyle style =
            common::styleOf(cells[cell + 1], common::Display::colour, common::ColourDepth::direct);
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < 8; ++x) {
                bool lit = cyrillic.value().isLit(letters[column], static_cast<unsigned>(x), static_cast<unsigned>(y));
                ASSERT_EQ(picture->at(left + column * cellWidth + x, top + cellHeight + y),
                          rgbOf(lit ? style.foreground : style.background))
                    << "cell " << column << " pixel " << x << "," << y;
            }
    }
    // The page's text reads the same letters: the copy the browser's find searches, and the window's
    // rows as assistive technology reads them.
    ASSERT_TRUE(tab.waitUntil("document.getElementById('findable') !== null", screenTimeout));
    EXPECT_EQ(tab.evaluate("document.getElementById('findable').textContent.split('\\n')[0]"), Json("Привет"));
    EXPECT_EQ(tab.evaluate("document.getElementById('spoken-window').textContent.split('\\n')[0]"), Json("Привет"));
}

}  // namespace
}  // namespace lectern::testing

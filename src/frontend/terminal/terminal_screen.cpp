// The terminal screen. ncurses only draws here: keys are read and decoded by the terminal input, so
// ncurses never reads the terminal and its typeahead check is off (it would put off drawing while
// keys wait, and the viewer reads keys only after drawing).

#include "frontend/terminal/terminal_screen.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <curses.h>
#include <term.h>

#include "base/table_of.h"
#include "console/screen.h"
#include "frontend/common/found_text.h"
#include "frontend/common/glyphs.h"
#include "frontend/terminal/reader_keys.h"
#include "frontend/terminal/signal_watch.h"

namespace lectern::terminal {
namespace {

// The terminal capabilities that name key sequences, and the keys they are.
struct CapabilityKey {
    const char* capability;
    TerminalKey key;
};

TerminalKey namedKey(NamedKey key, Modifiers modifiers = {}) { return TerminalKey::ofNamed(key, modifiers); }
constexpr Modifiers withShift{true, false, false};
constexpr Modifiers withAlt{false, true, false};
constexpr Modifiers withControl{false, false, true};

const auto functionKeys = tableOf<NamedKey>({NamedKey::f1, NamedKey::f2, NamedKey::f3, NamedKey::f4, NamedKey::f5,
                                             NamedKey::f6, NamedKey::f7, NamedKey::f8, NamedKey::f9, NamedKey::f10});

std::vector<CapabilityKey> capabilityKeys() {
    std::vector<CapabilityKey> keys = {
        // clang-format off
        {"kcuu1", namedKey(NamedKey::up)},       {"kcud1", namedKey(NamedKey::down)},
        {"kcub1", namedKey(NamedKey::left)},     {"kcuf1", namedKey(NamedKey::right)},
        {"khome", namedKey(NamedKey::home)},     {"kend", namedKey(NamedKey::end)},
        {"kpp", namedKey(NamedKey::pageUp)},     {"knp", namedKey(NamedKey::pageDown)},
        {"kich1", namedKey(NamedKey::insert)},   {"kdch1", namedKey(NamedKey::deleteKey)},
        {"kcbt", namedKey(NamedKey::backTab)},   {"kf11", namedKey(NamedKey::f11)},
        {"kf12", namedKey(NamedKey::f12)},       {"ka1", namedKey(NamedKey::keypad7)},
        {"ka3", namedKey(NamedKey::keypad9)},    {"kb2", namedKey(NamedKey::keypad5)},
        {"kc1", namedKey(NamedKey::keypad1)},    {"kc3", namedKey(NamedKey::keypad3)},
        // clang-format on
        {"kent", namedKey(NamedKey::keypadEnter)},
    };
    // Function keys 13 and up are the first ten with Shift, from 25 with Ctrl, from 49 with Alt.
    static const std::array<std::string, 40> names = [] {
        std::array<std::string, 40> list;
        for (int index = 0; index < 10; ++index) {
            list[index] = "kf" + std::to_string(index + 1);
            list[10 + index] = "kf" + std::to_string(index + 13);
            list[20 + index] = "kf" + std::to_string(index + 25);
            list[30 + index] = "kf" + std::to_string(index + 49);
        }
        return list;
    }();
    const std::array<Modifiers, 4> modifierSets = {Modifiers{}, withShift, withControl, withAlt};
    for (size_t set = 0; set < modifierSets.size(); ++set)
        for (size_t index = 0; index < functionKeys.size(); ++index)
            keys.push_back({names[set * 10 + index].c_str(), namedKey(functionKeys[index], modifierSets[set])});
    return keys;
}

// A string capability of the terminal, empty when it has none.
std::string capability(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1))
        return std::string();
    return value;
}

bool colourTermSaysDirect() {
    const char* colourTerm = std::getenv("COLORTERM");
    return colourTerm && (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0);
}

// The glyphs need a UTF-8 locale. Terminals today are UTF-8 even where the environment names no
// locale, so without one the C library's UTF-8 locale is taken.
void chooseLocale() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Ctrl+S and Ctrl+Q reach the viewer, and Ctrl+V and Ctrl+O are not taken by the terminal driver.
// Ctrl+C, Ctrl+Z and Ctrl+\ keep their signals, so the reader can always interrupt or suspend.
void takeFlowControlKeys() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0)
        return;
    modes.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | IXANY));
    modes.c_lflag &= static_cast<tcflag_t>(~IEXTEN);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

// xterm's mouse reports for the buttons (the wheel among them), in the SGR form that any column fits.
constexpr char mouseReportsOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char mouseReportsOff[] = "\x1b[?1006l\x1b[?1000l";

// Standard input and output on the terminal: /dev/tty stands in for either when it is not one.
Result<Nothing> useTheTerminal() {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))
        return Nothing{};
    int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return Error{std::string("standard input or output is not a terminal, and there is no terminal to show it "
                                 "on (/dev/tty: ") +
                     std::strerror(errno) + ")"};
    for (int standard : {STDIN_FILENO, STDOUT_FILENO})
        if (!isatty(standard))
            ::dup2(terminal, standard);
    ::close(terminal);
    return Nothing{};
}

// A terminal that cannot place the cursor (dumb, a printing terminal) cannot show a screen: ncurses
// would fall back to writing lines. Asked before ncurses writes anything.
std::optional<std::string> cannotPlaceTheCursor() {
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK)
        return std::nullopt;  // an unknown type: newterm says so
    bool placesTheCursor = !capability("cup").empty();
    del_curterm(cur_term);
    if (placesTheCursor)
        return std::nullopt;
    const char* type = std::getenv("TERM");
    return std::string("the terminal type '") + (type ? type : "") +
           "' cannot place the cursor, so it cannot show a screen; run it in a terminal such as xterm or tmux, "
           "or set TERM to the terminal's type";
}

}  // namespace

Result<std::unique_ptr<TerminalScreen>> TerminalScreen::open(MouseReports mouse) {
    TRY(useTheTerminal());
    if (std::optional<std::string> fault = cannotPlaceTheCursor())
        return Error{*fault};
    chooseLocale();
    std::unique_ptr<TerminalScreen> screen(new TerminalScreen());
    if (!screen->start(mouse)) {
        const char* type = std::getenv("TERM");
        return Error{std::string("the terminal type '") + (type ? type : "") + "' is not known to ncurses"};
    }
    return screen;
}

bool TerminalScreen::start(MouseReports mouse) {
    termios& shellModes = shellModes_;
    tcgetattr(STDIN_FILENO, &shellModes);
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr)
        return false;
    set_term(screen_);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);  // only for the keypad's application mode; keys are decoded elsewhere
    typeahead(-1);
    leaveok(stdscr, TRUE);
    curs_set(0);
    takeFlowControlKeys();
    def_prog_mode();
    chooseColours();
    if (mouse == MouseReports::on) {
        mouseOn_ = mouseReportsOn;
        mouseOff_ = mouseReportsOff;
        putp(mouseOn_.c_str());
    }
    std::string leave = mouseOff_ + capability("rmkx") + capability("sgr0") + capability("cnorm") +
                        (paletteChanged_ ? capability("oc") : std::string()) + capability("rmcup");
    setEmergencyRestore(shellModes, leave);
    erase();
    // ncurses writes what it has to set up; from here on the painter draws.
    refresh();
    painter_.start(depth_);
    return true;
}

TerminalScreen::~TerminalScreen() {
    if (screen_ == nullptr)
        return;
    if (painter_.abandoned()) {
        // The terminal reads nothing: whatever ncurses wrote now would block for good. The modes
        // are all that can be put back, at once rather than after the output drains.
        tcsetattr(STDIN_FILENO, TCSANOW, &shellModes_);
        clearEmergencyRestore();
        return;
    }
    if (handedOver_) {
        // The full-screen mode was left for a command already; only the terminal modes remain.
        reset_shell_mode();
    } else {
        painter_.setTitle(std::string());
        painter_.handBack();
        if (!mouseOff_.empty())
            putp(mouseOff_.c_str());
        curs_set(1);
        endwin();
    }
    delscreen(screen_);
    clearEmergencyRestore();
}

void TerminalScreen::chooseColours() {
    if (!has_colors() || start_color() != OK)
        return;
    // Every cell is drawn in a colour pair of its own, so the terminal's own colours are free to be
    // what ncurses clears to: then a clear, or a row that scrolls in, needs no blanks written after it.
    use_default_colors();
    if (COLORS >= 0x1000000) {
        depth_ = ColourDepth::direct;
    } else if (COLORS >= 256) {
        depth_ = ColourDepth::palette256;
        // A terminal that says it shows 24-bit colour and lets its palette be set gets the exact PC
        // colours in the entries nearest to them; ncurses sets the palette back when it ends.
        if (colourTermSaysDirect() && can_change_color()) {
            // ncurses takes thousandths and the terminal bytes: rounding up keeps AAh at AAh.
            auto thousandths = [](uint8_t level) { return (level * 1000 + 254) / 255; };
            for (uint8_t colour = 0; colour < 16; ++colour) {
                common::Rgb rgb = common::pcColour(colour);
                init_extended_color(common::paletteEntryOf(colour), thousandths(rgb.red), thousandths(rgb.green),
                                    thousandths(rgb.blue));
            }
            paletteChanged_ = true;
        }
    } else if (COLORS >= 16) {
        depth_ = ColourDepth::sixteen;
    } else if (COLORS >= 8) {
        depth_ = ColourDepth::eight;
    }
}

void TerminalScreen::addTerminalKeys(KeyDecoder& decoder) const {
    for (const CapabilityKey& entry : capabilityKeys()) {
        std::string sequence = capability(entry.capability);
        if (!sequence.empty())
            decoder.addSequence(sequence, entry.key);
    }
}

namespace {

// A text in lines of at most `width` characters, broken between words.
std::vector<std::string> wrapped(const std::string& text, int width) {
    std::vector<std::string> noticeLines;
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            noticeLines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    noticeLines.push_back(line);
    return noticeLines;
}

// The notice for a terminal too small to show any of the screen: the longest form that fits, and
// at the least the key that still works.
std::vector<std::string> sizeNoticeLines(int width, int height) {
    const std::vector<std::string> forms = {
        "The terminal (" + std::to_string(width) + "x" + std::to_string(height) +
            ") is too small to show the document: make it larger, or press Esc to leave.",
        "Too small: make it larger. Esc leaves.",
        "Esc leaves",
    };
    for (const std::string& form : forms) {
        std::vector<std::string> noticeLines = wrapped(form, width);
        if (static_cast<int>(noticeLines.size()) <= height)
            return noticeLines;
    }
    return {forms.back()};
}

// The header bar's title as the terminal's title: its glyphs, which hold no control character.
std::string headerTitle(const pc::Machine& machine) {
    std::string title = common::utf8Text(machine.videoMemory().data(), pc::screenColumns, 2);
    size_t first = title.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    title.erase(0, first);
    title.erase(title.find_last_not_of(' ') + 1);
    return title;
}

}  // namespace

void TerminalScreen::showSizeNotice() {
    painter_.handBack();
    erase();
    std::vector<std::string> noticeLines = sizeNoticeLines(COLS, LINES);
    for (size_t index = 0; index < noticeLines.size(); ++index)
        mvaddnstr(static_cast<int>(index), 0, noticeLines[index].c_str(), COLS);
    // ncurses did not see what the painter drew: the whole screen is cleared.
    clearok(curscr, TRUE);
    refresh();
    noticeShown_ = true;
    painter_.forget();
}

std::optional<ScreenPlacement> TerminalScreen::placementNow(const pc::Machine& machine, CursorUse cursor,
                                                            std::optional<CursorPosition>& shownCursor) {
    std::optional<ScreenPlacement> placement = placementFor(COLS, LINES, pan_);
    if (!placement)
        return std::nullopt;
    // While the viewer waits for a command key the cursor marks nothing; anywhere else, while it
    // waits for a key, the cursor marks where typing goes, and the window onto the screen follows it.
    CursorPosition position = machine.cursor();
    bool onScreen = position.row < pc::screenRows && position.column < pc::screenColumns;
    bool show = cursor == CursorUse::shownWhenUseful && !waitsForCommandKey(machine) && onScreen && !overlay_;
    shownCursor = show ? std::optional<CursorPosition>(position) : std::nullopt;
    if (shownCursor && placement->pans() && !placement->showsCell(position.row, position.column)) {
        pan_ = panShowing(*placement, position);
        placement = placementFor(COLS, LINES, pan_);
    }
    return placement;
}

void TerminalScreen::showTitle(const pc::Machine& machine, const ScreenPlacement& placement) {
    painter_.setTitle(placement.headerDropped() ? headerTitle(machine) : std::string());
}

void TerminalScreen::present(const pc::Machine& machine, CursorUse cursor) {
    if (handedOver_) {
        echoPlainText(machine);
        return;
    }
    std::optional<CursorPosition> shownCursor;
    std::optional<ScreenPlacement> placement = placementNow(machine, cursor, shownCursor);
    if (!placement) {
        if (!noticeShown_)
            showSizeNotice();
        return;
    }
    noticeShown_ = false;
    painter_.place(*placement);
    Display display = machine.videoMode() == pc::monochromeTextMode ? Display::monochrome : Display::colour;
    const uint8_t* video = overlay_ ? overlay_->data() : machine.videoMemory().data();
    static const MarkedCells noMarks;
    const MarkedCells& marks = overlay_ ? noMarks : marked_;
    if (promptNotice_ && !overlay_) {
        std::array<uint8_t, pc::screenCells * 2> cells{};
        std::memcpy(cells.data(), video, cells.size());
        common::putPromptNotice(cells.data(), *promptNotice_);
        painter_.paint(cells.data(), marks, display, shownCursor);
    } else {
        painter_.paint(video, marks, display, shownCursor);
    }
    showTitle(machine, *placement);
}

void TerminalScreen::clearMarks() {
    marked_.reset();
    promptNotice_.reset();
}

bool TerminalScreen::moveWindow(int rowStep, int columnStep) {
    std::optional<ScreenPlacement> placement = placementFor(COLS, LINES, pan_);
    if (!placement || !placement->pans())
        return false;
    pan_ = panMoved(*placement, rowStep, columnStep);
    return true;
}

void TerminalScreen::showOverlay(const std::array<uint8_t, pc::screenCells * 2>& cells) { overlay_ = cells; }

void TerminalScreen::resized() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    erase();
    noticeShown_ = false;
    painter_.forget();
}

void TerminalScreen::repaint() { painter_.forget(); }

void TerminalScreen::handOver() {
    painter_.setTitle(std::string());
    painter_.handBack();
    if (!mouseOff_.empty())
        putp(mouseOff_.c_str());
    def_prog_mode();
    endwin();
    std::string clear = capability("clear");
    if (!clear.empty())
        putp(clear.c_str());
    std::fflush(stdout);
    handedOver_ = true;
}

void TerminalScreen::commandEnded(const pc::Machine& machine) {
    reset_prog_mode();
    std::memcpy(handOverSnapshot_.data(), machine.videoMemory().data(), handOverSnapshot_.size());
}

void TerminalScreen::echoPlainText(const pc::Machine& machine) {
    const uint8_t* video = machine.videoMemory().data();
    std::string text;
    for (int row = 0; row < pc::screenRows; ++row) {
        size_t start = static_cast<size_t>(row) * pc::screenColumns * 2;
        size_t length = pc::screenColumns * 2;
        if (std::memcmp(video + start, handOverSnapshot_.data() + start, length) == 0)
            continue;
        std::string line = common::utf8Text(video + start, pc::screenColumns, 2);
        line.erase(line.find_last_not_of(' ') + 1);
        text += "\r\n" + line;
    }
    std::memcpy(handOverSnapshot_.data(), video, handOverSnapshot_.size());
    if (!text.empty()) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }
}

void TerminalScreen::takeBack() {
    if (!handedOver_)
        return;
    handedOver_ = false;
    if (!mouseOn_.empty())
        putp(mouseOn_.c_str());
    // ncurses goes back to the full-screen mode as it refreshes; the painter then draws it all.
    clearok(curscr, TRUE);
    refresh();
    painter_.forget();
}

}  // namespace lectern::terminal

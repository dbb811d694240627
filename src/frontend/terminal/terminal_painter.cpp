// The terminal painter. Capability strings go through tputs, so that padding a description asks for
// is honoured, into one buffer that is written out once a screen is complete.

#include "frontend/terminal/terminal_painter.h"

#include "frontend/terminal/signal_watch.h"

#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <curses.h>
#include <term.h>

#include "console/screen.h"
#include "frontend/common/found_text.h"
#include "frontend/common/glyphs.h"

namespace lectern::terminal {
namespace {

constexpr int columnCount = pc::screenColumns;
constexpr int rowCount = pc::screenRows;
// An unchanged run longer than this is jumped over with a move rather than written again.
constexpr int longestRewrittenRun = 6;
// Cursor-left characters worth sending for a move back along a row, rather than an address.
constexpr int longestStepBack = 4;

std::string capability(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1))
        return std::string();
    return value;
}

bool flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

// tmux erases in the current background colour (its own screen does, whatever the terminal it runs
// in), though its terminal description does not say so.
bool typeErasesInBackground() {
    const char* type = std::getenv("TERM");
    return type && (std::strcmp(type, "tmux") == 0 || std::strncmp(type, "tmux-", 5) == 0);
}

// xterm and the terminals that follow it set their title with OSC 2 and keep a stack of titles,
// though their descriptions name no status line.
bool typeIsXtermLike() {
    const char* type = std::getenv("TERM");
    return type && std::strncmp(type, "xterm", 5) == 0;
}

std::string* output = nullptr;
int appendToOutput(int character) {
    output->push_back(static_cast<char>(character));
    return character;
}

// Padding ("$<5>") goes through tputs; the sequences of terminals today have none and are copied.
void emit(std::string& out, const std::string& sequence) {
    if (sequence.empty())
        return;
    if (sequence.find("$<") == std::string::npos) {
        out += sequence;
        return;
    }
    output = &out;
    tputs(sequence.c_str(), 1, appendToOutput);
}

// The parameters of a select-graphic-rendition sequence (CSI parameters m), or none for any other.
std::optional<std::string> renditionParameters(const std::string& sequence) {
    if (sequence.size() < 3 || sequence.compare(0, 2, "\x1b[") != 0 || sequence.back() != 'm')
        return std::nullopt;
    std::string parameters = sequence.substr(2, sequence.size() - 3);
    if (parameters.find_first_not_of("0123456789;") != std::string::npos)
        return std::nullopt;
    return parameters.empty() ? std::string("0") : parameters;
}

// Sequences one after another, with neighbouring renditions joined into one sequence, as ECMA-48
// lets them be: "ESC[38;5;231m ESC[48;5;19m" is sent as "ESC[38;5;231;48;5;19m".
std::string joinedRenditions(const std::vector<std::string>& sequences) {
    std::string joined;
    std::optional<std::string> pending;
    for (const std::string& sequence : sequences) {
        std::optional<std::string> parameters = renditionParameters(sequence);
        if (parameters) {
            pending = pending ? *pending + ";" + *parameters : *parameters;
            continue;
        }
        if (pending)
            joined += "\x1b[" + *pending + "m";
        pending.reset();
        joined += sequence;
    }
    if (pending)
        joined += "\x1b[" + *pending + "m";
    return joined;
}

// Whether the terminal driver turns a line feed into CR LF, which moves the cursor to the first
// column as well.
bool driverReturnsOnLineFeed() {
    termios modes{};
    if (tcgetattr(STDOUT_FILENO, &modes) != 0)
        return true;
    return (modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR);
}

}  // namespace

TerminalPainter::TerminalPainter() { setGlyphs(common::glyphTableOf(DosCodePage::cp437)); }

void TerminalPainter::setGlyphs(const common::GlyphTable& glyphs) {
    for (size_t byte = 0; byte < glyphTexts_.size(); ++byte)
        glyphTexts_[byte] = common::utf8Of(glyphs[byte]);
}

void TerminalPainter::start(ColourDepth depth) {
    depth_ = depth;
    cursorAddress_ = capability("cup");
    columnAddress_ = capability("hpa");
    rowAddress_ = capability("vpa");
    clearScreen_ = capability("clear");
    clearToEnd_ = capability("el");
    scrollRegion_ = capability("csr");
    scrollForward_ = capability("ind");
    scrollReverse_ = capability("ri");
    attributesOff_ = capability("sgr0");
    bold_ = capability("bold");
    underline_ = capability("smul");
    reverse_ = capability("rev");
    foreground_ = capability("setaf");
    background_ = capability("setab");
    cursorInvisible_ = capability("civis");
    cursorNormal_ = capability("cnorm");
    cursorUp_ = capability("cuu1");
    cursorLeft_ = capability("cub1");
    // A cursor-down that is a line feed scrolls at the bottom of the scroll region: the one that
    // takes a count never does.
    cursorDown_ = capability("cud1");
    if (cursorDown_ == "\n") {
        std::string counted = capability("cud");
        cursorDown_ = counted.empty() ? std::string() : tiparm(counted.c_str(), 1);
    }
    if (flag("hs") && !capability("tsl").empty()) {
        titleStart_ = capability("tsl");
        titleEnd_ = capability("fsl");
        titleOff_ = capability("dsl");
    } else if (typeIsXtermLike()) {
        titleStart_ = "\x1b]2;";
        titleEnd_ = "\x07";
    }
    erasesInBackground_ = (flag("bce") || typeErasesInBackground()) && !clearToEnd_.empty() && !clearScreen_.empty();
    lastCellIsSafe_ = !flag("am") || flag("xenl");
    lineFeedReturns_ = driverReturnsOnLineFeed();
    // ncurses hid the cursor as it started, and left the whole screen as the scroll region.
    cursorShown_ = false;
    region_ = std::make_pair(0, LINES - 1);
}

void TerminalPainter::place(const ScreenPlacement& placement) {
    if (placement == placement_)
        return;
    if (placement.terminalRows != placement_.terminalRows)
        region_.reset();
    placement_ = placement;
    known_ = false;
}

const CellStyle& TerminalPainter::styleOf(StyleKey key) {
    std::optional<CellStyle>& style = styles_[key];
    if (!style) {
        style = common::styleOf(static_cast<uint8_t>(key), display_, depth_);
        if (key & markedStyle)
            style = common::markedStyleOf(*style);
    }
    return *style;
}

bool TerminalPainter::erasable(Cell cell) const {
    if (cell >= unknownCell || !isBlank(cell) || !erasesInBackground_ || placement_.hasSideMargins())
        return false;
    const std::optional<CellStyle>& style = styles_[styleKeyOf(cell)];
    return style && !style->underline && !style->reverse;
}

TerminalPainter::Cell TerminalPainter::erasedCell() const {
    if (erasesInBackground_ && style_ && !placement_.hasSideMargins())
        return ' ' | static_cast<Cell>(*style_) << 8;
    return defaultBlank;
}

const std::string& TerminalPainter::formatted(const std::string& capability, int first, int second) {
    static const std::string none;
    if (capability.empty())
        return none;
    auto key = std::make_tuple(&capability, first, second);
    auto found = formatted_.find(key);
    if (found == formatted_.end())
        found = formatted_.emplace(key, tiparm(capability.c_str(), first, second)).first;
    return found->second;
}

void TerminalPainter::forget() { known_ = false; }

void TerminalPainter::handBack() {
    resetAttributes();
    showCursor(false);
    setScrollRegion(0, LINES - 1);
    flush();
    position_.reset();
}

void TerminalPainter::setTitle(const std::string& text) {
    if (text == title_ || titleStart_.empty())
        return;
    if (text.empty()) {
        if (titlePushed_)
            out_ += "\x1b[23;0t";
        else if (!titleOff_.empty())
            emit(out_, titleOff_);
        else
            out_ += titleStart_ + titleEnd_;
        titlePushed_ = false;
    } else {
        // An xterm keeps the title it had, to be given back at the end.
        if (title_.empty() && typeIsXtermLike() && !titlePushed_) {
            out_ += "\x1b[22;0t";
            titlePushed_ = true;
        }
        out_ += titleStart_ + text + titleEnd_;
    }
    title_ = text;
    flush();
}

bool TerminalPainter::rowChanged(int row) const {
    for (int column = placement_.firstColumn; column <= lastShownColumn(); ++column)
        if (shown_[row * columnCount + column] != cellOf(row * columnCount + column))
            return true;
    return false;
}

std::optional<TerminalPainter::StyleKey> TerminalPainter::firstChangedStyle(int row) const {
    for (int column = placement_.firstColumn; column <= lastShownColumn(); ++column) {
        Cell wanted = cellOf(row * columnCount + column);
        if (shown_[row * columnCount + column] != wanted)
            return styleKeyOf(wanted);
    }
    return std::nullopt;
}

void TerminalPainter::paint(const uint8_t* cells, const MarkedCells& marked, Display display,
                            std::optional<CursorPosition> cursor) {
    cells_ = cells;
    marked_ = &marked;
    if (display != display_) {
        display_ = display;
        styles_.fill(std::nullopt);
        known_ = false;
    }
    for (int cell = 0; cell < pc::screenCells; ++cell)
        styleOf(styleKeyOf(cellOf(cell)));
    if (!known_) {
        clearScreen();
    } else if (std::optional<Scroll> scroll = plannedScroll()) {
        paintRowsBeforeScroll(*scroll);
        scrollWindow(*scroll);
    }
    bool changed = false;
    for (int row = placement_.firstRow; row <= lastShownRow() && !changed; ++row)
        changed = rowChanged(row);
    if (changed) {
        showCursor(false);
        for (int row = placement_.firstRow; row <= lastShownRow(); ++row)
            paintRow(row);
    }
    if (cursor && placement_.showsCell(cursor->row, cursor->column)) {
        moveTo(cursor->row, cursor->column);
        showCursor(true);
    } else {
        showCursor(false);
    }
    flush();
    cells_ = nullptr;
    marked_ = nullptr;
}

// The whole screen is erased in the attribute most of its blanks have, where an erase can give it
// and the screen fills the terminal.
void TerminalPainter::clearScreen() {
    std::array<int, 512> blanks{};
    for (int cell = 0; cell < pc::screenCells; ++cell)
        if (isBlank(cellOf(cell)))
            ++blanks[styleKeyOf(cellOf(cell))];
    int commonest = 0;
    for (int style = 1; style < static_cast<int>(blanks.size()); ++style)
        if (blanks[style] > blanks[commonest])
            commonest = style;
    showCursor(false);
    if (!placement_.hasMargins() && erasable(' ' | static_cast<Cell>(commonest) << 8))
        setStyle(static_cast<StyleKey>(commonest));
    else
        resetAttributes();
    emit(out_, clearScreen_);
    position_ = Place{0, 0};
    shown_.fill(clearScreen_.empty() ? unknownCell : erasedCell());
    known_ = true;
}

// A view moved by one line: the window rows the terminal shows are scrolled rather than drawn
// again, when they hold what the rows beside them showed.
std::optional<TerminalPainter::Scroll> TerminalPainter::plannedScroll() const {
    if (scrollRegion_.empty() || scrollForward_.empty() || scrollReverse_.empty())
        return std::nullopt;
    Scroll scroll{std::max<int>(firstWindowRow, placement_.firstRow), std::min<int>(lastWindowRow, lastShownRow()),
                  true};
    if (scroll.last - scroll.first < 1)
        return std::nullopt;
    auto rowMatches = [&](int newRow, int shownRow) {
        for (int column = placement_.firstColumn; column <= lastShownColumn(); ++column)
            if (cellOf(newRow * columnCount + column) != shown_[shownRow * columnCount + column])
                return false;
        return true;
    };
    int inPlace = 0;
    bool movedUp = true;
    bool movedDown = true;
    for (int row = scroll.first; row <= scroll.last; ++row) {
        inPlace += rowMatches(row, row);
        if (row < scroll.last)
            movedUp = movedUp && rowMatches(row, row + 1);
        if (row > scroll.first)
            movedDown = movedDown && rowMatches(row, row - 1);
    }
    // Rows that read the same either way (blank ones) gain nothing from a scroll.
    if (inPlace >= scroll.last - scroll.first || !(movedUp || movedDown))
        return std::nullopt;
    scroll.towardsTheEnd = movedUp;
    return scroll;
}

// Rows outside the scroll (the footer, the header) whose first change the colours already set can
// draw are drawn first: the scroll and the row it brings in then set the window's colours once.
void TerminalPainter::paintRowsBeforeScroll(const Scroll& scroll) {
    if (!style_)
        return;
    for (int row = placement_.firstRow; row <= lastShownRow(); ++row) {
        if (row >= scroll.first && row <= scroll.last)
            continue;
        if (firstChangedStyle(row) == style_) {
            showCursor(false);
            paintRow(row);
        }
    }
}

void TerminalPainter::scrollWindow(const Scroll& scroll) {
    // The row that comes in is erased in the colour of its trailing blanks, where an erase gives it.
    int incoming = scroll.towardsTheEnd ? scroll.last : scroll.first;
    Cell lastCell = cellOf(incoming * columnCount + lastShownColumn());
    if (erasable(lastCell))
        setStyle(styleKeyOf(lastCell));
    else
        resetAttributes();
    showCursor(false);
    setScrollRegion(terminalRow(scroll.first), terminalRow(scroll.last));
    // A scroll works from any column: a cursor beside the row stays in its column; one further
    // away is sent where the row's text will start.
    if (position_ && std::abs(position_->row - terminalRow(incoming)) <= 1)
        moveToTerminal(terminalRow(incoming), position_->column);
    else
        moveTo(incoming, firstWrittenColumn(incoming));
    emit(out_, scroll.towardsTheEnd ? scrollForward_ : scrollReverse_);
    if (scroll.towardsTheEnd && scrollForward_ == "\n" && lineFeedReturns_)
        position_->column = 0;
    int step = scroll.towardsTheEnd ? 1 : -1;
    int from = scroll.towardsTheEnd ? scroll.first : scroll.last;
    for (int row = from; row != incoming; row += step)
        std::memcpy(&shown_[row * columnCount], &shown_[(row + step) * columnCount], columnCount * sizeof(Cell));
    std::fill(&shown_[incoming * columnCount], &shown_[incoming * columnCount] + columnCount, erasedCell());
}

// The first column of the row that an erase does not give.
int TerminalPainter::firstWrittenColumn(int row) const {
    Cell erased = erasedCell();
    for (int column = placement_.firstColumn; column <= lastShownColumn(); ++column)
        if (cellOf(row * columnCount + column) != erased)
            return column;
    return placement_.firstColumn;
}

// Setting a region sends the cursor home on most terminals: where it is afterwards is not known.
void TerminalPainter::setScrollRegion(int top, int bottom) {
    if (region_ && region_->first == top && region_->second == bottom)
        return;
    if (scrollRegion_.empty())
        return;
    emit(out_, formatted(scrollRegion_, top, bottom));
    region_ = std::make_pair(top, bottom);
    position_.reset();
}

void TerminalPainter::paintRow(int row) {
    const int start = row * columnCount;
    const int shownFirst = placement_.firstColumn;
    const int shownEnd = lastShownColumn() + 1;
    int first = shownFirst;
    while (first < shownEnd && shown_[start + first] == cellOf(start + first))
        ++first;
    if (first == shownEnd)
        return;
    int last = shownEnd - 1;
    while (shown_[start + last] == cellOf(start + last))
        --last;
    // The row's trailing blanks of one attribute, if an erase can leave them: from `tail` on. An
    // erase reaches the terminal's last column, so only a row that ends there can use one.
    Cell blank = cellOf(start + shownEnd - 1);
    int tail = shownEnd;
    bool endsTheLine = terminalColumn(shownEnd - 1) == placement_.terminalColumns - 1;
    if (endsTheLine && erasable(blank))
        while (tail > shownFirst && cellOf(start + tail - 1) == blank)
            --tail;
    bool eraseTail = tail <= last && last - std::max(tail, first) + 1 > static_cast<int>(clearToEnd_.size());
    int end = eraseTail ? std::max(tail, first) : last + 1;
    for (int column = first; column < end; ++column) {
        Cell wanted = cellOf(start + column);
        if (shown_[start + column] == wanted) {
            int run = column;
            while (run < end && shown_[start + run] == cellOf(start + run))
                ++run;
            if (run - column > longestRewrittenRun || run == end) {
                column = run - 1;
                continue;
            }
        }
        writeCell(wanted, row, column);
    }
    if (eraseTail) {
        moveTo(row, end);
        setStyle(styleKeyOf(blank));
        emit(out_, clearToEnd_);
        std::fill(&shown_[start + end], &shown_[start + shownEnd], blank);
    }
}

void TerminalPainter::writeCell(Cell cell, int row, int column) {
    int terminalRowNumber = terminalRow(row);
    int terminalColumnNumber = terminalColumn(column);
    bool lastCell =
        terminalRowNumber == placement_.terminalRows - 1 && terminalColumnNumber == placement_.terminalColumns - 1;
    if (lastCell && !lastCellIsSafe_) {
        // Writing there would scroll the whole screen; the cell is left as it is.
        shown_[row * columnCount + column] = cell;
        return;
    }
    moveTo(row, column);
    setStyle(styleKeyOf(cell));
    out_ += glyphTexts_[static_cast<uint8_t>(cell)];
    shown_[row * columnCount + column] = cell;
    // After the last column the cursor waits to wrap; where it is then depends on the terminal.
    if (terminalColumnNumber + 1 < placement_.terminalColumns)
        position_ = Place{terminalRowNumber, terminalColumnNumber + 1};
    else
        position_.reset();
}

void TerminalPainter::moveTo(int row, int column) { moveToTerminal(terminalRow(row), terminalColumn(column)); }

// A line feed moves down a row unless it scrolls: at the bottom of the scroll region. It is never
// sent onto the last row, from where the next would scroll the screen.
bool TerminalPainter::lineFeedMovesFrom(int row) const {
    return region_ && row != region_->second && row + 1 < placement_.terminalRows - 1;
}

// A cursor-up that is a reverse index scrolls at the top of the scroll region.
bool TerminalPainter::lineUpMovesFrom(int row) const {
    if (cursorUp_.empty())
        return false;
    return cursorUp_ != scrollReverse_ || (region_ && row != region_->first && row > 0);
}

// A cursor-down stops at the bottom of the scroll region: from there it does not move.
bool TerminalPainter::lineDownMovesFrom(int row) const {
    return !cursorDown_.empty() && region_ && row != region_->second && row + 1 < placement_.terminalRows;
}

// The shortest way along a row from one column to another, if there is one short of an address.
std::optional<std::string> TerminalPainter::across(int fromColumn, int toColumn) const {
    if (fromColumn == toColumn)
        return std::string();
    std::optional<std::string> best;
    auto consider = [&best](std::string candidate) {
        if (!best || candidate.size() < best->size())
            best = std::move(candidate);
    };
    if (toColumn == 0)
        consider("\r");
    if (toColumn < fromColumn && fromColumn - toColumn <= longestStepBack && !cursorLeft_.empty()) {
        std::string back;
        for (int step = 0; step < fromColumn - toColumn; ++step)
            back += cursorLeft_;
        consider(back);
    }
    if (!columnAddress_.empty()) {
        std::string address;
        emit(address, tiparm(columnAddress_.c_str(), toColumn));
        consider(address);
    }
    return best;
}

void TerminalPainter::moveToTerminal(int row, int column) {
    if (position_ && position_->row == row && position_->column == column)
        return;
    std::string move;
    emit(move, tiparm(cursorAddress_.c_str(), row, column));
    if (position_) {
        auto consider = [&move](const std::string& vertical, int landedColumn, const TerminalPainter& painter,
                                int wantedColumn) {
            std::optional<std::string> rest = painter.across(landedColumn, wantedColumn);
            if (rest && vertical.size() + rest->size() < move.size())
                move = vertical + *rest;
        };
        const Place from = *position_;
        if (row == from.row)
            consider("", from.column, *this, column);
        if (row + 1 == from.row && lineUpMovesFrom(from.row))
            consider(cursorUp_, from.column, *this, column);
        if (row == from.row + 1) {
            if (lineFeedMovesFrom(from.row))
                consider("\n", lineFeedReturns_ ? 0 : from.column, *this, column);
            if (lineDownMovesFrom(from.row))
                consider(cursorDown_, from.column, *this, column);
        }
        if (column == 0 && !rowAddress_.empty()) {
            std::string down = "\r";
            emit(down, tiparm(rowAddress_.c_str(), row));
            if (down.size() < move.size())
                move = down;
        }
    }
    out_ += move;
    position_ = Place{row, column};
}

void TerminalPainter::setStyle(StyleKey key) {
    if (style_ == key)
        return;
    const CellStyle& style = styleOf(key);
    std::optional<CellStyle> before = style_ ? std::optional<CellStyle>(styleOf(*style_)) : std::nullopt;
    std::vector<std::string> sequences;
    auto add = [&sequences](const std::string& sequence) {
        std::string emitted;
        emit(emitted, sequence);
        if (!emitted.empty())
            sequences.push_back(emitted);
    };
    // Attributes go off only all together.
    if (!before || (before->bold && !style.bold) || (before->underline && !style.underline) ||
        (before->reverse && !style.reverse)) {
        add(attributesOff_);
        before.reset();
    }
    if (style.bold && !(before && before->bold))
        add(bold_);
    if (style.underline && !(before && before->underline))
        add(underline_);
    if (style.reverse && !(before && before->reverse))
        add(reverse_);
    if (depth_ != ColourDepth::none) {
        if (!before || before->foreground != style.foreground)
            add(formatted(foreground_, style.foreground));
        if (!before || before->background != style.background)
            add(formatted(background_, style.background));
    }
    out_ += joinedRenditions(sequences);
    style_ = key;
}

void TerminalPainter::resetAttributes() {
    if (!style_)
        return;
    emit(out_, attributesOff_);
    style_.reset();
}

void TerminalPainter::showCursor(bool shown) {
    if (cursorShown_ == shown)
        return;
    emit(out_, shown ? cursorNormal_ : cursorInvisible_);
    cursorShown_ = shown;
}

// A terminal that stops reading (a stalled connection) blocks the write; a signal that ends the
// session interrupts it, and then the rest of the output, and all that would follow, is given up.
void TerminalPainter::flush() {
    size_t written = 0;
    while (written < out_.size() && !abandoned_) {
        ssize_t count = ::write(STDOUT_FILENO, out_.data() + written, out_.size() - written);
        if (*SignalWatch::endingSignalFlag())
            abandoned_ = true;
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += static_cast<size_t>(count);
    }
    out_.clear();
}

}  // namespace lectern::terminal

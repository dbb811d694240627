// The terminal painter. Capability strings go through tputs, so that padding a description asks for
// is honoured, into one buffer that is written out once a screen is complete.

#include "frontend/terminal/terminal_painter.h"

#include "frontend/terminal/signal_watch.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <curses.h>
#include <term.h>

#include "console/screen.h"
#include "frontend/common/glyphs.h"

namespace lectern::terminal {
namespace {

constexpr int columnCount = pc::screenColumns;
constexpr int rowCount = pc::screenRows;
// An unchanged run longer than this is jumped over with a move rather than written again.
constexpr int longestRewrittenRun = 6;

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

// The UTF-8 text of each glyph, made once.
const std::string& glyphText(uint8_t character) {
    static const std::array<std::string, 256> texts = [] {
        std::array<std::string, 256> made;
        for (unsigned byte = 0; byte < made.size(); ++byte)
            made[byte] = common::utf8Of(common::glyphOf(static_cast<uint8_t>(byte)));
        return made;
    }();
    return texts[character];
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


}  // namespace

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
    erasesInBackground_ = (flag("bce") || typeErasesInBackground()) && !clearToEnd_.empty() && !clearScreen_.empty();
    lastCellIsSafe_ = !flag("am") || flag("xenl");
    // ncurses hid the cursor as it started.
    cursorShown_ = false;
}

const CellStyle& TerminalPainter::styleOf(uint8_t attribute) {
    std::optional<CellStyle>& style = styles_[attribute];
    if (!style)
        style = common::styleOf(attribute, display_, depth_);
    return *style;
}

bool TerminalPainter::erasable(Cell cell) const {
    if (cell >= unknownCell || !isBlank(cell) || !erasesInBackground_)
        return false;
    const std::optional<CellStyle>& style = styles_[cell >> 8];
    return style && !style->underline && !style->reverse;
}

TerminalPainter::Cell TerminalPainter::erasedCell() const {
    if (erasesInBackground_ && attribute_)
        return ' ' | static_cast<Cell>(*attribute_) << 8;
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
    flush();
    position_.reset();
}

void TerminalPainter::paint(const uint8_t* cells, Display display, std::optional<CursorPosition> cursor) {
    if (display != display_) {
        display_ = display;
        styles_.fill(std::nullopt);
        known_ = false;
    }
    for (int cell = 0; cell < pc::screenCells; ++cell)
        styleOf(cells[2 * cell + 1]);
    if (!known_)
        clearScreen(cells);
    else
        scrollIfMoved(cells);
    bool changed = false;
    for (int row = 0; row < rowCount; ++row)
        for (int column = 0; column < columnCount && !changed; ++column)
            changed = shown_[row * columnCount + column] != cellOf(cells, row * columnCount + column);
    if (changed) {
        showCursor(false);
        for (int row = 0; row < rowCount; ++row)
            paintRow(cells, row);
    }
    if (cursor) {
        moveTo(cursor->row, cursor->column);
        showCursor(true);
    } else {
        showCursor(false);
    }
    flush();
}

// The whole screen is erased in the attribute most of its blanks have, where an erase can give it.
void TerminalPainter::clearScreen(const uint8_t* cells) {
    std::array<int, 256> blanks{};
    for (int cell = 0; cell < pc::screenCells; ++cell)
        if (isBlank(cellOf(cells, cell)))
            ++blanks[cells[2 * cell + 1]];
    int commonest = 0;
    for (int attribute = 1; attribute < 256; ++attribute)
        if (blanks[attribute] > blanks[commonest])
            commonest = attribute;
    showCursor(false);
    if (erasable(' ' | static_cast<Cell>(commonest) << 8))
        setAttribute(static_cast<uint8_t>(commonest));
    else
        resetAttributes();
    emit(out_, clearScreen_);
    position_ = CursorPosition{0, 0};
    shown_.fill(clearScreen_.empty() ? unknownCell : erasedCell());
    known_ = true;
}

// A view moved by one line: the window's 23 rowCount are scrolled rather than drawn again, when they
// hold what the rowCount beside them showed.
bool TerminalPainter::scrollIfMoved(const uint8_t* cells) {
    if (scrollRegion_.empty() || scrollForward_.empty() || scrollReverse_.empty())
        return false;
    auto rowMatches = [&](int newRow, int shownRow) {
        for (int column = 0; column < columnCount; ++column)
            if (cellOf(cells, newRow * columnCount + column) != shown_[shownRow * columnCount + column])
                return false;
        return true;
    };
    int inPlace = 0;
    bool movedUp = true;
    bool movedDown = true;
    for (int row = firstWindowRow; row <= lastWindowRow; ++row) {
        inPlace += rowMatches(row, row);
        if (row < lastWindowRow)
            movedUp = movedUp && rowMatches(row, row + 1);
        if (row > firstWindowRow)
            movedDown = movedDown && rowMatches(row, row - 1);
    }
    // Rows that read the same either way (blank ones) gain nothing from a scroll.
    if (inPlace >= windowRows - 1 || !(movedUp || movedDown))
        return false;
    scrollWindow(movedUp, cells);
    return true;
}

void TerminalPainter::scrollWindow(bool towardsTheEnd, const uint8_t* cells) {
    // The row that comes in is erased in the colour of its trailing blanks, where an erase gives it.
    int incoming = towardsTheEnd ? lastWindowRow : firstWindowRow;
    Cell lastCell = cellOf(cells, incoming * columnCount + columnCount - 1);
    if (erasable(lastCell))
        setAttribute(static_cast<uint8_t>(lastCell >> 8));
    else
        resetAttributes();
    showCursor(false);
    emit(out_, formatted(scrollRegion_, firstWindowRow, lastWindowRow));
    position_.reset();
    moveTo(incoming, 0);
    emit(out_, towardsTheEnd ? scrollForward_ : scrollReverse_);
    emit(out_, formatted(scrollRegion_, 0, LINES - 1));
    position_.reset();
    int from = towardsTheEnd ? firstWindowRow : lastWindowRow;
    int step = towardsTheEnd ? 1 : -1;
    for (int row = from; row != incoming; row += step)
        std::memcpy(&shown_[row * columnCount], &shown_[(row + step) * columnCount], columnCount * sizeof(Cell));
    std::fill(&shown_[incoming * columnCount], &shown_[incoming * columnCount] + columnCount, erasedCell());
}

void TerminalPainter::paintRow(const uint8_t* cells, int row) {
    const int start = row * columnCount;
    int first = 0;
    while (first < columnCount && shown_[start + first] == cellOf(cells, start + first))
        ++first;
    if (first == columnCount)
        return;
    int last = columnCount - 1;
    while (shown_[start + last] == cellOf(cells, start + last))
        --last;
    // The row's trailing blanks of one attribute, if an erase can leave them: from `tail` on.
    Cell blank = cellOf(cells, start + columnCount - 1);
    int tail = columnCount;
    if (erasable(blank))
        while (tail > 0 && cellOf(cells, start + tail - 1) == blank)
            --tail;
    bool eraseTail = tail <= last && last - std::max(tail, first) + 1 > static_cast<int>(clearToEnd_.size());
    int end = eraseTail ? std::max(tail, first) : last + 1;
    for (int column = first; column < end; ++column) {
        Cell wanted = cellOf(cells, start + column);
        if (shown_[start + column] == wanted) {
            int run = column;
            while (run < end && shown_[start + run] == cellOf(cells, start + run))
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
        setAttribute(static_cast<uint8_t>(blank >> 8));
        emit(out_, clearToEnd_);
        std::fill(&shown_[start + end], &shown_[start + columnCount], blank);
    }
}

void TerminalPainter::writeCell(Cell cell, int row, int column) {
    if (row == rowCount - 1 && column == columnCount - 1 && !lastCellIsSafe_) {
        // Writing there would scroll the whole screen; the cell is left as it is.
        shown_[row * columnCount + column] = cell;
        return;
    }
    moveTo(row, column);
    setAttribute(static_cast<uint8_t>(cell >> 8));
    out_ += glyphText(static_cast<uint8_t>(cell));
    shown_[row * columnCount + column] = cell;
    // After the last column the cursor waits to wrap; where it is then depends on the terminal.
    if (column + 1 < columnCount)
        position_ = CursorPosition{static_cast<uint8_t>(row), static_cast<uint8_t>(column + 1)};
    else
        position_.reset();
}

void TerminalPainter::moveTo(int row, int column) {
    if (position_ && position_->row == row && position_->column == column)
        return;
    std::string move;
    if (position_ && column == 0 && position_->row == row) {
        move = "\r";
    } else if (position_ && column == 0 && position_->row + 1 == row && row < rowCount - 1) {
        // Down a row by a line feed, never onto the last row, from where the next would scroll.
        move = "\r\n";
    } else {
        emit(move, formatted(cursorAddress_, row, column));
        auto consider = [&move](std::string candidate) {
            if (move.empty() || candidate.size() < move.size())
                move = std::move(candidate);
        };
        if (position_ && position_->row == row && !columnAddress_.empty()) {
            std::string across;
            emit(across, formatted(columnAddress_, column));
            consider(across);
        }
        if (position_ && column == 0 && !rowAddress_.empty()) {
            std::string down = "\r";
            emit(down, formatted(rowAddress_, row));
            consider(down);
        }
    }
    out_ += move;
    position_ = CursorPosition{static_cast<uint8_t>(row), static_cast<uint8_t>(column)};
}

void TerminalPainter::setAttribute(uint8_t attribute) {
    if (attribute_ == attribute)
        return;
    const CellStyle& style = styleOf(attribute);
    std::optional<CellStyle> before = attribute_ ? std::optional<CellStyle>(styleOf(*attribute_)) : std::nullopt;
    // Attributes go off only all together.
    if (!before || (before->bold && !style.bold) || (before->underline && !style.underline) ||
        (before->reverse && !style.reverse)) {
        emit(out_, attributesOff_);
        before.reset();
    }
    if (style.bold && !(before && before->bold))
        emit(out_, bold_);
    if (style.underline && !(before && before->underline))
        emit(out_, underline_);
    if (style.reverse && !(before && before->reverse))
        emit(out_, reverse_);
    if (depth_ != ColourDepth::none) {
        if (!before || before->foreground != style.foreground)
            emit(out_, formatted(foreground_, style.foreground));
        if (!before || before->background != style.background)
            emit(out_, formatted(background_, style.background));
    }
    attribute_ = attribute;
}

void TerminalPainter::resetAttributes() {
    if (!attribute_)
        return;
    emit(out_, attributesOff_);
    attribute_.reset();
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

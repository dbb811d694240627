// The help screen's text and its layout on the PC screen: a bar above and below, as the viewer's
// header and footer, and the text between, the key lists in two columns.

#include "frontend/terminal/help_screen.h"

#include "console/screen.h"
#include "shared/viewer_facts.h"

namespace lectern::terminal {
namespace {

// Lays the help out as lines of text and then as the character and attribute cells of a PC screen.
// The two key tables go through keyListLines, which pairs short entries side by side; helpLines
// joins the results with fixed sentences, and helpScreenCells places them between the header and
// footer bars. The line count matters, since the window has a fixed number of rows.
constexpr char title[] = "Keys";
constexpr char footer[] = " Any key goes back to the document";
// A key list's columns: where the keys start, where their meaning starts, and the second pair's.
constexpr size_t keysColumn = 2;
// On 80 columns a first meaning may have 26 characters, which leaves a blank before column 45, and
// a second one 22.
constexpr size_t meaningColumn = 18;
constexpr size_t secondPairColumn = 45;
constexpr size_t secondMeaningColumn = 58;

// Fills the whole row: short text is padded with spaces, long text is cut at the edge. Each cell
// takes two bytes, so row 1 starts at byte 160.
void writeText(ScreenCells& cells, int row, const std::string& text, uint8_t attribute) {
    for (int column = 0; column < pc::screenColumns; ++column) {
        size_t cell = static_cast<size_t>(row * pc::screenColumns + column) * 2;
        cells[cell] = column < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[column]) : ' ';
        cells[cell + 1] = attribute;
    }
}

// Pads but never cuts: a line already past the column gets the text straight after it.
std::string placed(std::string line, size_t column, const std::string& text) {
    if (line.size() < column)
        line.resize(column, ' ');
    return line + text;
}

// A key list in two columns where the meanings are short enough, one row a pair otherwise.
std::vector<std::string> keyListLines(const std::vector<KeyHelp>& list) {
    std::vector<std::string> lines;
    bool open = false;  // the last line has room for a second pair
    for (const KeyHelp& entry : list) {
        std::string meaning = entry.meaning;
        bool fitsFirst = meaningColumn + meaning.size() < secondPairColumn;
        // "bookmarks 1 to 9 and 0" has 22 characters and just fits, as 58 + 22 is 80. Keys may
        // have 12 characters, so a blank stays before the meaning.
        bool fitsSecond = secondMeaningColumn + meaning.size() <= static_cast<size_t>(pc::screenColumns) &&
                          std::string(entry.keys).size() < secondMeaningColumn - secondPairColumn;
        // "Up, Down" opens a row, since 18 + 17 is below 45, and "Left, Right" joins it. An entry
        // that does not fit on the right starts a row of its own and leaves the open half blank.
        if (open && fitsSecond) {
            lines.back() = placed(placed(lines.back(), secondPairColumn, entry.keys), secondMeaningColumn, meaning);
            open = false;
            continue;
        }
        lines.push_back(placed(placed("", keysColumn, entry.keys), meaningColumn, meaning));
        open = fitsFirst;
    }
    return lines;
}

}  // namespace

const std::vector<KeyHelp>& viewerKeyHelp() {
    // Order counts: neighbours may share a row, an entry with empty keys continues the one above
    // it, and the help key must stay last because helpLines changes the last entry.
    static const std::vector<KeyHelp> list = {
        // keys, what they do
        {"Up, Down", "a line up or down"},
        {"Left, Right", "20 columns sideways"},
        {"PgUp, PgDn", "a page up or down"},
        {"Home, End", "the top, the end"},
        {"F", "find a text"},
        {"C", "find it again"},
        {"N", "go to a line"},
        {"F1 to F10", "bookmarks 1 to 9 and 0"},
        {"Ctrl+S, Alt+S", "scroll by itself"},
        {"U", "scroll back by itself"},
        {"", "as it scrolls: Insert is faster, Delete slower, Space pauses"},
        {"T", "write the document to a file (LPT1, LPT2 or PRN prints it)"},
        {"S", "switch between BIOS and direct video output"},
        {"Esc", "leave"},
        {"? or h", "this help"},
    };
    return list;
}

const std::vector<KeyHelp>& pagerKeyHelp() {
    static const std::vector<KeyHelp> list = {
        // keys, what they do
        {"/ ?", "find forward, back"},  {"n N", "again, the other way"},    {"g < G >", "the top, the end"},
        {"50g", "go to line 50"},       {"j e k y", "a line down, up"},     {"f Space b", "a page down, up"},
        {"d u", "half a page"},         {"ma 'a", "mark a line, go to it"}, {"''", "back before the jump"},
        {"q Q, h", "leave, this help"},
    };
    return list;
}

std::vector<std::string> helpLines(LessKeys lessKeys) {
    std::vector<std::string> lines = {""};
    // With the pager's keys on, ? searches back: h alone is the help.
    std::vector<KeyHelp> viewerKeys = viewerKeyHelp();
    // Changes the local copy; the static table serves later calls too.
    if (lessKeys == LessKeys::on)
        viewerKeys.back().keys = "h";
    for (const std::string& line : keyListLines(viewerKeys))
        lines.push_back(line);
    lines.push_back("  In a prompt: Enter takes the text, Esc gives up; Left, Backspace, Del, Ins");
    lines.push_back("  (insert or overwrite), Home and End (start again) edit it.");
    lines.push_back("");
    lines.push_back(lessKeys == LessKeys::on
                        ? "  A pager's keys are on (--less-keys), outside prompts; F, C, T, S, U stay:"
                        : "  A pager's keys, off now (--less-keys or LECTERN_LESS_KEYS=1 turns them on):");
    for (const std::string& line : keyListLines(pagerKeyHelp()))
        lines.push_back(line);
    lines.push_back("  On a terminal smaller than 80x25, Shift or Alt with the cursor keys move the");
    lines.push_back("  window onto the screen. With --mouse the wheel moves three lines.");
    lines.push_back("  The document can take every key but F1 to F10 and Esc away (~/P, ~/R gives");
    lines.push_back("  them back), wait for a key (~/W), and scroll or jump by itself as it is drawn.");
    return lines;
}

ScreenCells helpScreenCells(LessKeys lessKeys) {
    // This checks the window, not the text. The lines now number exactly 23: a blank, 9 rows of
    // viewer keys, 2 on prompts, a blank, a heading, 5 rows of pager keys and 4 closing lines. One
    // more would push the last off the screen without any error.
    static_assert(lastWindowRow - firstWindowRow + 1 == 23, "the help fills the 23 rows between the bars");
    ScreenCells cells{};
    std::string header(pc::screenColumns, ' ');
    // sizeof counts the terminator, so the title's length is 4 and it starts at (80 - 5 + 1) / 2 =
    // 38, with 38 blanks on either side.
    header.replace((pc::screenColumns - sizeof title + 1) / 2, sizeof title - 1, title);
    writeText(cells, headerRow, header, barAttribute);
    const std::vector<std::string> lines = helpLines(lessKeys);
    for (int row = firstWindowRow; row <= lastWindowRow; ++row) {
        size_t index = static_cast<size_t>(row - firstWindowRow);
        // Rows past the last line are written as blanks, so they still get the text attribute.
        writeText(cells, row, index < lines.size() ? lines[index] : std::string(), defaultTextAttribute);
    }
    writeText(cells, footerRow, footer, barAttribute);
    return cells;
}

}  // namespace lectern::terminal

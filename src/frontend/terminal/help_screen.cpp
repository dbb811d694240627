// The help screen's text and its layout on the PC screen: a bar above and below, as the viewer's
// header and footer, and the text between.

#include "frontend/terminal/help_screen.h"

#include "console/screen.h"
#include "shared/viewer_facts.h"

namespace lectern::terminal {
namespace {

constexpr char title[] = "Keys";
constexpr char footer[] = " Any key goes back to the document";

void writeText(ScreenCells& cells, int row, const std::string& text, uint8_t attribute) {
    for (int column = 0; column < pc::screenColumns; ++column) {
        size_t cell = static_cast<size_t>(row * pc::screenColumns + column) * 2;
        cells[cell] = column < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[column]) : ' ';
        cells[cell + 1] = attribute;
    }
}

}  // namespace

const std::vector<std::string>& helpLines() {
    static const std::vector<std::string> lines = {
        "",
        "  Up, Down        a line up or down          Left, Right  20 columns sideways",
        "  PgUp, PgDn      a page up or down          Home, End    the top, the end",
        "  F               find a text                C            find it again",
        "  N               go to a line               F1 to F10    bookmarks 1 to 9 and 0",
        "  Ctrl+S, Alt+S   scroll by itself           U            scroll back by itself",
        "                  as it scrolls: Insert is faster, Delete slower, Space pauses",
        "  T               write the document to a file (LPT1, LPT2 or PRN prints it)",
        "  S               switch between BIOS and direct video output",
        "  Esc             leave                      ? or h       this help",
        "",
        "  In a prompt: Enter takes the text, Esc gives up; Left, Backspace, Del, Ins",
        "  (insert or overwrite), Home and End (start again) edit it.",
        "",
        "  With --less-keys: q leaves, / finds, n finds again, Space and b page down and",
        "  up, g and G go to the top and the end, j and k move a line; in a prompt every",
        "  key is itself. With --mouse the wheel moves three lines.",
        "",
        "  The document can change what the keys do: it can take every key but F1 to F10",
        "  and Esc away (~/P, and give them back with ~/R), wait for a key as it is drawn",
        "  (~/W; Esc there leaves), and scroll or jump by itself as it is drawn.",
        "",
        "",
    };
    return lines;
}

ScreenCells helpScreenCells() {
    ScreenCells cells{};
    std::string header(pc::screenColumns, ' ');
    header.replace((pc::screenColumns - sizeof title + 1) / 2, sizeof title - 1, title);
    writeText(cells, headerRow, header, barAttribute);
    const std::vector<std::string>& lines = helpLines();
    for (int row = firstWindowRow; row <= lastWindowRow; ++row) {
        size_t index = static_cast<size_t>(row - firstWindowRow);
        writeText(cells, row, index < lines.size() ? lines[index] : std::string(), defaultTextAttribute);
    }
    writeText(cells, footerRow, footer, barAttribute);
    return cells;
}

}  // namespace lectern::terminal

// The screen as text in colour: ANSI escape sequences for a terminal, spans for a web page. Both
// write runs of cells of one colour, each cell as the UTF-8 character of its glyph.

#include <cstdio>

#include "frontend/common/code_page_glyphs.h"
#include "frontend/common/glyphs.h"
#include "frontend/snapshot/screen_picture.h"

namespace lectern::snapshot {
namespace {

// Turns a captured screen into text that keeps its colours. One shared loop, rowsAsRuns, resolves
// the colours of each cell and opens a new run only where they differ from the cell before. The
// two public functions give that loop what to write before a run, after it and for each glyph, so
// the terminal and web forms cannot drift apart in how they split rows.
bool sameColours(const CellColours& first, const CellColours& second) {
    auto same = [](common::Rgb a, common::Rgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
    return same(first.foreground, second.foreground) && same(first.background, second.background) &&
           first.underline == second.underline;
}

std::string ansiColours(const CellColours& colours) {
    char sequence[64];
    // The leading 0 resets the terminal first, so an underline from earlier output does not carry
    // over. With components up to 255 the longest sequence is 40 characters and its terminator.
    std::snprintf(sequence, sizeof sequence, "\x1b[0;%s38;2;%u;%u;%u;48;2;%u;%u;%um", colours.underline ? "4;" : "",
                  colours.foreground.red, colours.foreground.green, colours.foreground.blue, colours.background.red,
                  colours.background.green, colours.background.blue);
    return sequence;
}

std::string cssColour(common::Rgb colour) {
    // Exactly "#rrggbb" and the terminator, for components up to 255.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

std::string spanStart(const CellColours& colours) {
    return "<span style=\"color:" + cssColour(colours.foreground) + ";background:" + cssColour(colours.background) +
           (colours.underline ? ";text-decoration:underline" : "") + "\">";
}

std::string htmlCharacter(char32_t glyph) {
    switch (glyph) {
    case U'&':
        return "&amp;";
    case U'<':
        return "&lt;";
    case U'>':
        return "&gt;";
    default:
        return common::utf8Of(glyph);
    }
}

// Each row as runs: start(colours) before a run, the cells' text, end after it.
template <typename Start, typename CellText>
std::string rowsAsRuns(const CapturedScreen& screen, Start start, const char* end, CellText cellText) {
    std::string text;
    for (unsigned row = 0; row < screenRows; ++row) {
        CellColours current{};
        for (unsigned column = 0; column < screenColumns; ++column) {
            const Cell& cell = screen.at(row, column);
            CellColours colours = coloursOf(cell.attribute, screen.display, cell.marked);
            // The column test makes each row open its own run, even if its first cell happens to
            // match the empty colours in current.
            if (column == 0 || !sameColours(colours, current)) {
                if (column != 0)
                    text += end;
                text += start(colours);
                current = colours;
            }
            text += cellText(common::glyphTableOf(screen.codePage)[cell.character]);
        }
        // Closed before the line break, so a row's background does not run on past its last cell.
        text += end;
        text += '\n';
    }
    return text;
}

}  // namespace

std::string ansiTextOf(const CapturedScreen& screen) {
    return rowsAsRuns(screen, ansiColours, "\x1b[0m", [](char32_t glyph) { return common::utf8Of(glyph); });
}

std::string htmlOf(const CapturedScreen& screen) {
    // A pre element keeps the runs of spaces and the line breaks that the rows depend on.
    return "<pre class=\"lectern-screen\" style=\"display:inline-block;margin:0;line-height:1.15;"
           "font-family:monospace;background:#000000\">\n" +
           rowsAsRuns(screen, spanStart, "</span>", htmlCharacter) + "</pre>\n";
}

}  // namespace lectern::snapshot

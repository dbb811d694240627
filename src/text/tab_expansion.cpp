// Tab expansion over the pieces of a line, as the markup scan finds them.

#include "text/tab_expansion.h"

#include "text/markup_scan.h"

namespace lectern {
namespace {

// Rebuilds one line with its typed tabs turned into blanks. The markup scan cuts the line into
// pieces, and each piece is either copied cell by cell or replaced, while a running column follows
// what the viewer shows. The cells are held by reference, so an object of this class must not
// outlive the line it was given.
class Expansion {
public:
    Expansion(const std::vector<LineCell>& cells, uint8_t width) : line(cells), tabWidth(width) {}

    std::vector<LineCell> run() {
        std::vector<uint8_t> bytes;
        bytes.reserve(line.size());
        for (const LineCell& cell : line)
            bytes.push_back(cell.byte);
        uint32_t column = 0;
        for (const MarkupPiece& piece : scanLine(bytes.data(), bytes.size())) {
            // A byte 09h that came from a converted symbol has typedTab false and is copied as a
            // character.
            if (piece.kind == PieceKind::character && line[piece.start].typedTab) {
                column += blanksFor(line[piece.start], column);
            } else if (piece.kind == PieceKind::command && piece.argumentLength > 0) {
                copy(piece.start, piece.argumentStart);
                // An argument has its own column count, and the line's column does not move across
                // the command.
                uint32_t argumentColumn = 0;
                for (size_t index = piece.argumentStart; index < piece.argumentStart + piece.argumentLength; ++index)
                    argumentColumn +=
                        line[index].typedTab ? blanksFor(line[index], argumentColumn) : copy(index, index + 1);
                copy(piece.argumentStart + piece.argumentLength, piece.start + piece.length);
            } else {
                copy(piece.start, piece.start + piece.length);
                column += piece.columns();
            }
        }
        return expanded;
    }

private:
    // Blanks from `column` to the next stop, each remembering the tab's place in the file.
    uint32_t blanksFor(const LineCell& tab, uint32_t column) {
        // Between 1 and tabWidth, never 0: with a width of 8, column 3 gives 5 blanks and column 8
        // gives 8.
        uint32_t blanks = tabWidth - column % tabWidth;
        for (uint32_t blank = 0; blank < blanks; ++blank)
            expanded.push_back(LineCell{' ', tab.sourceColumn, false});
        return blanks;
    }

    uint32_t copy(size_t from, size_t to) {
        expanded.insert(expanded.end(), line.begin() + static_cast<std::ptrdiff_t>(from),
                        line.begin() + static_cast<std::ptrdiff_t>(to));
        return static_cast<uint32_t>(to - from);
    }

    const std::vector<LineCell>& line;
    uint8_t tabWidth;
    std::vector<LineCell> expanded;
};

}  // namespace

std::vector<LineCell> expandTabs(const std::vector<LineCell>& line, uint8_t tabWidth) {
    // A width of 0 must not reach blanksFor, which divides by it.
    if (tabWidth == 0)
        return line;  // no stops: nothing to expand to
    return Expansion(line, tabWidth).run();
}

}  // namespace lectern

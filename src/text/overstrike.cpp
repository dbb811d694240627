// Folding overstrikes, a character of the file at a time: a character that stood in for another
// (several cells of one column) is overstruck as a whole.

#include "text/overstrike.h"

#include <algorithm>

namespace lectern {
namespace {

// One character of the file: its cells, [first, last).
struct Character {
    size_t first = 0;
    size_t last = 0;
};

class Folding {
public:
    explicit Folding(const std::vector<LineCell>& cells) : line(cells) {
        for (size_t index = 0; index < line.size();) {
            size_t end = index + 1;
            while (end < line.size() && line[end].sourceColumn == line[index].sourceColumn)
                ++end;
            characters.push_back(Character{index, end});
            index = end;
        }
    }

    OverstruckLine run() {
        for (size_t index = 0; index < characters.size();) {
            if (isBackspace(index)) {
                drop(index);
                ++index;
                continue;
            }
            index = foldFrom(index);
        }
        return std::move(folded);
    }

private:
    bool isBackspace(size_t index) const {
        const Character& character = characters[index];
        return character.last - character.first == 1 && line[character.first].typedBackspace;
    }

    bool isUnderscore(size_t index) const {
        const Character& character = characters[index];
        return character.last - character.first == 1 && line[character.first].byte == '_';
    }

    bool sameBytes(size_t one, size_t other) const {
        const Character& a = characters[one];
        const Character& b = characters[other];
        return std::equal(
            line.begin() + static_cast<std::ptrdiff_t>(a.first), line.begin() + static_cast<std::ptrdiff_t>(a.last),
            line.begin() + static_cast<std::ptrdiff_t>(b.first), line.begin() + static_cast<std::ptrdiff_t>(b.last),
            [](const LineCell& x, const LineCell& y) { return x.byte == y.byte; });
    }

    // Whether characters[index] is followed by a backspace and a character that is not one.
    bool struckOver(size_t index) const {
        return index + 2 < characters.size() && isBackspace(index + 1) && !isBackspace(index + 2);
    }

    // The character at index, with the overstrikes that follow it; returns the index after them.
    size_t foldFrom(size_t index) {
        if (!struckOver(index)) {
            emit(index, Face::normal);
            return index + 1;
        }
        size_t shown = index;
        Face face = Face::normal;
        if (sameBytes(index, index + 2)) {
            face = Face::bold;
        } else if (isUnderscore(index)) {
            face = Face::underline;
            shown = index + 2;
        } else if (isUnderscore(index + 2)) {
            face = Face::underline;
        } else {
            // Two different characters in one place: the backspace is dropped, both are kept.
            emit(index, Face::normal);
            return index + 1;
        }
        size_t next = index + 3;
        // Printers strike bold letters more than twice, and underline bold ones too.
        while (next < characters.size() && struckOver(next - 1) &&
               (sameBytes(shown, next + 1) || isUnderscore(next + 1)))
            next += 2;
        emit(shown, face);
        return next;
    }

    void emit(size_t index, Face face) {
        for (size_t cell = characters[index].first; cell < characters[index].last; ++cell)
            folded.cells.push_back(FacedCell{line[cell], face});
    }

    void drop(size_t index) {
        if (!folded.firstDroppedColumn)
            folded.firstDroppedColumn = line[characters[index].first].sourceColumn;
        ++folded.droppedBackspaces;
    }

    const std::vector<LineCell>& line;
    std::vector<Character> characters;
    OverstruckLine folded;
};

}  // namespace

OverstruckLine foldOverstrikes(const std::vector<LineCell>& line) { return Folding(line).run(); }

}  // namespace lectern

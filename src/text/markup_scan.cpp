// The markup a line holds, read in the order and with the rules of the viewer's renderer and its
// embedded commands (src/render): nothing is looked ahead at that the viewer would not read.

#include "text/markup_scan.h"

#include "base/hex_text.h"

namespace lectern {
namespace {

constexpr uint8_t tilde = '~';

// Walks one line from left to right and cuts it into pieces that follow each other without gaps or
// overlaps. The bytes are borrowed, so they must outlive the reader. The pieces hold offsets and
// not pointers.
class LineReader {
public:
    LineReader(const uint8_t* lineBytes, size_t lineLength) : bytes(lineBytes), length(lineLength) {}

    std::vector<MarkupPiece> pieces() {
        std::vector<MarkupPiece> found;
        while (position < length) {
            MarkupPiece piece = next();
            // The column is set here because next() knows only bytes. In "a~1Fb" the colour code
            // starts at byte 1 and b at byte 4, but both get column 1.
            piece.shownColumn = column;
            column += piece.columns();
            found.push_back(piece);
        }
        return found;
    }

private:
    bool atEnd(size_t at) const { return at >= length; }

    MarkupPiece piece(PieceKind kind, size_t pieceLength) {
        MarkupPiece made;
        made.kind = kind;
        made.start = position;
        // Cut to what is left of the line, so "~#" as its last two bytes gives a bookmark of
        // length 2, not 3.
        made.length = pieceLength < length - position ? pieceLength : length - position;
        position += made.length;
        return made;
    }

    MarkupPiece next() {
        if (bytes[position] != tilde)
            return piece(PieceKind::character, 1);
        if (atEnd(position + 1))
            return piece(PieceKind::shownTilde, 1);  // a tilde before the line end
        uint8_t following = bytes[position + 1];
        // Both tildes are consumed together, so the second can't start markup: "~~1F" shows "~1F".
        if (following == tilde)
            return piece(PieceKind::literalTilde, 2);
        if (following == '{')
            return piece(PieceKind::brace, 2);
        if (following == '/')
            return command();
        if (following == '#')
            return piece(PieceKind::bookmark, 3);  // at the line end, the viewer skips its CR
        if (isHexDigit(static_cast<char>(following))) {
            if (!atEnd(position + 2) && isHexDigit(static_cast<char>(bytes[position + 2])))
                return piece(PieceKind::colourCode, 3);
            // Only the tilde is consumed. In "~1G" the next two calls read 1 and G as characters,
            // and the line is two columns wide.
            return piece(PieceKind::droppedTilde, 1);
        }
        return piece(PieceKind::shownTilde, 1);
    }

    MarkupPiece command() {
        MarkupPiece made;
        made.kind = PieceKind::command;
        made.start = position;
        size_t at = position + 2;
        if (!atEnd(at)) {
            made.letter = bytes[at++];
            if (takesBracedArgument(made.letter))
                at = bracedArgument(at, made);
            else if (made.letter == searchJumpLetter)
                at = searchText(at, made);
        }
        // Counted from the tilde and including any closing brace: "~/H{ab}" has length 7 and an
        // argument of 2 bytes starting at offset 4.
        made.length = at - position;
        position = at;
        return made;
    }

    // "{text}" after H, F or X; a missing brace swallows the byte in its place.
    size_t bracedArgument(size_t at, MarkupPiece& made) {
        made.argumentEnd = ArgumentEnd::noOpeningBrace;
        made.argumentStart = at;
        if (atEnd(at))
            return at;
        // The step forward happens whether or not the byte matches: "~/Hab}" loses the a, and "b}"
        // is then read as ordinary text.
        if (bytes[at++] != '{')
            return at;
        made.argumentStart = at;
        // Only a closing brace ends the argument, so tildes inside it make no pieces of their own.
        while (!atEnd(at) && bytes[at] != '}')
            ++at;
        made.argumentLength = at - made.argumentStart;
        if (atEnd(at)) {
            made.argumentEnd = ArgumentEnd::lineEnd;
            return at;
        }
        made.argumentEnd = ArgumentEnd::closingBrace;
        return at + 1;
    }

    // The search jump copies up to the search field's capacity and stops reading when it is full.
    size_t searchText(size_t at, MarkupPiece& made) {
        made.argumentStart = at;
        // The limit is tested before the byte is looked at. After 62 bytes a brace still closes
        // the text, but after 63 it is left for the next piece and shown as a character. A text of
        // 63 bytes that ends with the line counts as fieldFull, not lineEnd.
        while (at - made.argumentStart < searchTextCapacity) {
            if (atEnd(at)) {
                made.argumentLength = at - made.argumentStart;
                made.argumentEnd = ArgumentEnd::lineEnd;
                return at;
            }
            if (bytes[at] == '}') {
                made.argumentLength = at - made.argumentStart;
                made.argumentEnd = ArgumentEnd::closingBrace;
                return at + 1;
            }
            ++at;
        }
        made.argumentLength = searchTextCapacity;
        made.argumentEnd = ArgumentEnd::fieldFull;
        return at;
    }

    const uint8_t* bytes;
    size_t length;
    size_t position = 0;
    uint32_t column = 0;
};

}  // namespace

uint8_t MarkupPiece::columns() const {
    switch (kind) {
    case PieceKind::character:
    case PieceKind::literalTilde:
    case PieceKind::brace:
    case PieceKind::shownTilde:
        return 1;
    case PieceKind::droppedTilde:
    case PieceKind::colourCode:
    case PieceKind::bookmark:
    case PieceKind::command:
        return 0;
    }
    return 0;
}

// The result points into the constant table, so callers never free it.
const CommandLetterFacts* commandLetterFacts(uint8_t letter) {
    for (const CommandLetterFacts& facts : commandLetters)
        if (facts.letter == letter)
            return &facts;
    return nullptr;
}

bool takesBracedArgument(uint8_t letter) {
    const CommandLetterFacts* facts = commandLetterFacts(letter);
    return facts && facts->argument == CommandArgument::braced;
}

bool isBookmarkLetter(uint8_t letter) { return letter >= firstBookmarkLetter && letter <= lastBookmarkLetter; }

bool isCommandLetter(uint8_t letter) { return commandLetterFacts(letter) || isBookmarkLetter(letter); }

std::vector<MarkupPiece> scanLine(const uint8_t* bytes, size_t length) { return LineReader(bytes, length).pieces(); }

uint32_t shownWidth(const std::vector<MarkupPiece>& pieces) {
    // The last piece already carries the sum of the widths before it, so the pieces must be in
    // scan order. The empty test guards back(), which is undefined on an empty vector.
    return pieces.empty() ? 0 : pieces.back().shownColumn + pieces.back().columns();
}

}  // namespace lectern

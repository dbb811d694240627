#pragma once
// One line of a document as the viewer reads it: each piece of it, a character that the viewer shows
// or markup that shows nothing, with the column it starts in. Columns count what the viewer shows,
// so tab expansion and lint, which both walk lines this way, count them as the screen does.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/layout.h"
#include "shared/viewer_facts.h"

namespace lectern {

enum class PieceKind : uint8_t {
    character,     // an ordinary byte, shown in one column
    literalTilde,  // "~~": one tilde in one column
    brace,         // "~{": the tilde is dropped and the brace shown, in one column
    shownTilde,    // a tilde that starts no markup: shown in one column; what follows is read as usual
    droppedTilde,  // a tilde before a hex digit and a byte that is none: dropped; the digit follows as text
    colourCode,    // a tilde and two hex digits: the text colour changes
    bookmark,      // "~#" and one byte
    command,       // "~/", the letter, and the argument if the letter takes one
};

// How a command's argument ended, as the viewer read it.
enum class ArgumentEnd : uint8_t {
    none,  // the letter takes no argument
    closingBrace,
    lineEnd,         // no closing brace: the argument ran to the end of the line
    fieldFull,       // a search text that filled the search field: the viewer stopped reading there
    noOpeningBrace,  // the byte after the letter was no "{": it was swallowed (or the line ended there)
};

struct MarkupPiece {
    PieceKind kind = PieceKind::character;
    size_t start = 0;          // its first byte, counted from the start of the line
    size_t length = 0;         // in bytes
    uint32_t shownColumn = 0;  // the columns shown before it, from 0
    // A command's letter, 0 when the line ends right after "~/", and its argument.
    uint8_t letter = 0;
    size_t argumentStart = 0;
    size_t argumentLength = 0;
    ArgumentEnd argumentEnd = ArgumentEnd::none;

    uint8_t columns() const;
    bool showsNothing() const { return columns() == 0; }
};

// What the viewer can hold and show, as the markup meets it.
constexpr uint32_t shownColumns = screenWidth;  // of a row, and of the header and footer bars
constexpr size_t searchTextCapacity = sizeof(ImageData::searchField.text);
constexpr size_t headerTextCapacity = sizeof(ImageData::headerText);
constexpr size_t footerTextCapacity = sizeof(ImageData::footerText);
// The viewer copies at most longestCommandText bytes of a "~/X" command (image/layout.h).
static_assert(searchTextCapacity == 63 && headerTextCapacity == 81 && footerTextCapacity == 119,
              "the buffers that commands fill");

// The embedded commands as a table, from LECTERN_COMMAND_LETTERS (shared/viewer_facts.h).
struct CommandLetterFacts {
    uint8_t letter;
    CommandArgument argument;
    bool returnsToTop;  // the view goes back to the top, at once or once the drawing is done
};
#define LECTERN_COMMAND_LETTER_FACTS(name, letter, argument, top) \
    CommandLetterFacts{letter, CommandArgument::argument, top},
constexpr CommandLetterFacts commandLetters[] = {LECTERN_COMMAND_LETTERS(LECTERN_COMMAND_LETTER_FACTS)};
#undef LECTERN_COMMAND_LETTER_FACTS

// The facts of a command letter; null for a byte that is none (the digits are bookmark requests).
const CommandLetterFacts* commandLetterFacts(uint8_t letter);
// The commands that take a braced argument: the header text, the footer text, the DOS command. The
// search jump's "{" is its letter and its argument at once.
bool takesBracedArgument(uint8_t letter);
// "~/0" to "~/9": a request to jump to that bookmark.
bool isBookmarkLetter(uint8_t letter);
// The letters the viewer acts on: upper case only, the digits, and "{".
bool isCommandLetter(uint8_t letter);

// The pieces of one line (its bytes without the line end), read as the viewer reads it with the view
// not scrolled sideways and without the stop after the 80th column.
std::vector<MarkupPiece> scanLine(const uint8_t* bytes, size_t length);

// The columns the line takes on the screen, as wide as it would be with no edge.
uint32_t shownWidth(const std::vector<MarkupPiece>& pieces);

}  // namespace lectern

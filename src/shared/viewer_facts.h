#pragma once
// The facts of the viewer that the core and the host both go by, each written here once: the
// screen's rows and columns, how far the view scrolls sideways, the attributes of the bars, the
// prompts and the text, and the letters of the embedded commands. The core includes this header
// through shared/view.h; the builder, lint, the faces and the web page read the same constants.

#include <stdint.h>

namespace lectern {

// The 80x25 text screen: the header bar, the window's rows, the footer bar.
constexpr uint8_t screenWidth = 80;
constexpr uint8_t screenHeight = 25;
constexpr uint8_t headerRow = 0;
constexpr uint8_t firstWindowRow = 1;
constexpr uint8_t lastWindowRow = 23;
constexpr uint8_t windowRows = lastWindowRow - firstWindowRow + 1;
constexpr uint8_t footerRow = 24;
static_assert(footerRow == screenHeight - 1 && windowRows == 23, "a bar above and below the window");

// Left and Right move the view this many columns, and Right stops at the widest offset.
constexpr int16_t sidewaysStep = 20;
constexpr int16_t widestColumnOffset = 1020;

// Fixed screen attributes; the text's own attribute starts as the stored textAttribute.
constexpr uint8_t barAttribute = 0x70;          // black on grey
constexpr uint8_t defaultTextAttribute = 0x1F;  // white on blue
constexpr uint8_t fieldTextAttribute = 0x70;
constexpr uint8_t fieldEmptyAttribute = 0x71;
constexpr uint8_t quitRowAttribute = 0x17;
constexpr uint8_t commandScreenAttribute = 0x1F;

// What follows an embedded command's letter.
enum class CommandArgument : uint8_t {
    none,
    braced,      // a text in braces: "~/H{text}"
    searchText,  // the letter is the opening brace: "~/{text}"
};

// The embedded commands after "~/", as X(name, letter, argument, returns to the top): the renderer's
// dispatch, the markup scanner and lint all take their letters from here. The digits 0 to 9 ask for
// a bookmark jump besides.
#define LECTERN_COMMAND_LETTERS(X)       \
    X(lineUp, 'U', none, false)          \
    X(lineDown, 'D', none, false)        \
    X(goToTop, 'T', none, true)          \
    X(scrollForward, 'S', none, false)   \
    X(scrollBackward, 'B', none, false)  \
    X(quit, 'Q', none, false)            \
    X(hideText, 'O', none, false)        \
    X(showText, 'N', none, false)        \
    X(waitForKey, 'W', none, false)      \
    X(runCommand, 'X', braced, true)     \
    X(replaceHeader, 'H', braced, false) \
    X(replaceFooter, 'F', braced, false) \
    X(restrictKeys, 'P', none, false)    \
    X(releaseKeys, 'R', none, false)     \
    X(goToTopAfterward, 'Z', none, true) \
    X(searchJump, '{', searchText, false)

// Each letter by its name: lineUpLetter is 'U'.
#define LECTERN_COMMAND_LETTER_CONSTANT(name, letter, argument, top) constexpr uint8_t name##Letter = letter;
LECTERN_COMMAND_LETTERS(LECTERN_COMMAND_LETTER_CONSTANT)
#undef LECTERN_COMMAND_LETTER_CONSTANT

constexpr uint8_t firstBookmarkLetter = '0';
constexpr uint8_t lastBookmarkLetter = '9';

}  // namespace lectern

// Embedded commands. A command acts each time its line is drawn. Those that move the view decide
// here whether they can move and, if so, hand the move to the cycle with the stage, so that nothing
// is drawn in between and no drawing nests inside another.
//
// A command that moves the view, and a request for a jump ("~/0" to "~/9", "~/Z", taken at
// cycleDispatch), redirects the cycle. A chain of redirections without a wait (a command key, a
// tick of auto-scroll, "~/W", the key after a DOS command) runs to its end however long it is: 300
// lines that each hold "~/D" take the view to the last page. It is stopped only when it comes back
// to a state it was in (the view, the stage it hands the cycle and the pending requests), so that
// it would repeat forever: "~/T", "~/X" or "~/Z" on the top page, "~/{" whose text is found only in
// its own line, a bookmark request on its own marker, moves that undo each other. The check, in
// shared/redirections.h, finds a repeat of L redirections after a lead-in of M within
// 2 * max(M, L) + L + 1 of them. A stopped redirection takes the form the commands have at their
// limits: nothing moves and the drawing goes on, so the window is drawn and the viewer waits for a
// key. Every redirection after it is refused the same way until the viewer has waited, but for a
// jump request the stopped pass leaves: "~/3" above a "~/T" on the top page still jumps, once the
// repeating "~/T" is stopped. The jump takes the chain up again with a check of its own.
//
// "~/X" on the top page runs its DOS command once each time the view comes to the top, whatever
// brought it there (a key, start-up, "~/T", "~/Z", a jump): the key read after the command starts a
// new chain whose first step is this command's return to the top, so reaching the same command
// again at once is a repeat and it does nothing. A "~/T" or a stopped repeat drawn before it on
// the page leaves it undone as well.

#include "render/commands.h"

#include <stddef.h>

#include "console/screen.h"
#include "console/services.h"
#include "image/segment.h"
#include "prompt/run_command.h"
#include "render/renderer.h"
#include "search/text_search.h"
#include "shared/redirections.h"
#include "shared/viewer_facts.h"

namespace lectern {
namespace {

Stage redirectUnlessRepeating(Stage stage) { return mayRedirect(stage) ? stage : Stage::goOn; }

// Reads an argument's text, after its opening brace, to its end; stores up to `size` bytes of it
// from the buffer's first byte and returns how many it stored.
uint8_t readArgumentText(uint16_t& position, uint8_t* buffer, uint8_t size) {
    uint8_t stored = 0;
    for (;;) {
        uint8_t byte = nextByte(position);
        if (isArgumentEnd(byte))
            return stored;
        if (stored < size)
            buffer[stored++] = byte;
    }
}

// Reads "{text}" as above. Returns false, having consumed one byte, when no brace opens it.
bool readArgument(uint16_t& position, uint8_t* buffer, uint8_t size) {
    if (nextByte(position) != '{')
        return false;
    readArgumentText(position, buffer, size);
    return true;
}

void fill(uint8_t* buffer, uint8_t size, uint8_t value) {
    for (uint8_t index = 0; index < size; ++index)
        buffer[index] = value;
}

void replaceHeader(uint16_t& position) {
    fill(image().headerText, headerTextSize, ' ');
    if (readArgument(position, image().headerText, headerTextSize))
        drawHeader();
}

void replaceFooter(uint16_t& position) {
    fill(image().footerText, footerKeyListWidth, ' ');
    if (readArgument(position, image().footerText, footerTextSize))
        drawFooter();
}

Stage waitForKey() {
    Keystroke typedAhead;
    while (checkKey(typedAhead))
        readKey();
    beginChain();
    return readKey().character == escapeCharacter ? Stage::quit : Stage::goOn;
}

// Copying stops once the field's 63 characters are copied, and the read position rests right after
// them: a refused jump lets the drawing go on from there, so the rest of a longer argument is drawn.
// (None of the 63 ends the argument, so the position after them is the text's start plus 63.) The
// search folds the field's text and sets searchLength in either case.
Stage searchJump(uint16_t& position) {
    InputField<searchFieldCapacity>& field = image().searchField;
    field.capacity = searchFieldCapacity;
    uint16_t textStart = position;
    uint8_t copied = readArgumentText(position, field.text, searchFieldCapacity);
    if (copied < searchFieldCapacity) {
        field.text[copied] = 0;
    } else {
        field.terminator = 0;
        position = static_cast<uint16_t>(textStart + searchFieldCapacity);
    }
    int16_t drawnFrom = image().topLine;
    int16_t drawnAt = image().columnOffset;
    ++image().topLine;
    Stage stage = searchFrom();
    if (mayRedirect(stage))
        return stage;
    image().topLine = drawnFrom;  // the drawing under way goes on from the view it was drawing
    image().columnOffset = drawnAt;
    return Stage::goOn;
}

Stage runCommandThenReturnToTop(uint16_t& position) {
    constexpr Stage returnToTop = Stage::goToTopThenRestart;
    if (!mayRedirect(returnToTop)) {
        skipArgument(position);
        return Stage::goOn;
    }
    if (runCommand(position))
        beginChainWith(returnToTop);  // the reader pressed a key after the command
    return returnToTop;
}

Stage moveUpOneLine() {
    if (lineValue(image().topLine) <= 0)
        return Stage::goOn;
    return redirectUnlessRepeating(Stage::lineUpThenRedraw);
}

Stage moveDownOneLine() {
    if (documentShorterThanWindow() || lineValue(image().topLine) >= lineValue(lastPageTop()))
        return Stage::goOn;
    return redirectUnlessRepeating(Stage::lineDownThenRedraw);
}

// The commands that only set a flag of ViewerFlags: the letter, the flag and the value it gets.
struct FlagCommand {
    uint8_t letter;
    uint8_t flag;  // offset in ViewerFlags
    uint8_t value;
};

constexpr FlagCommand flagCommands[] = {
    {scrollForwardLetter, offsetof(ViewerFlags, pendingMotion), motionForward},
    {scrollBackwardLetter, offsetof(ViewerFlags, pendingMotion), motionBackward},
    {goToTopAfterwardLetter, offsetof(ViewerFlags, pendingMotion), motionGoToTop},
    {quitLetter, offsetof(ViewerFlags, quitRequested), 0xFF},
    {hideTextLetter, offsetof(ViewerFlags, textHidden), 0xFF},
    {showTextLetter, offsetof(ViewerFlags, textHidden), 0},
    {restrictKeysLetter, offsetof(ViewerFlags, keysRestricted), 1},
    {releaseKeysLetter, offsetof(ViewerFlags, keysRestricted), 0},
};

// Sets the flag of a flag-only command; false for any other letter.
bool setCommandFlag(uint8_t letter) {
    for (const FlagCommand& command : flagCommands) {
        if (command.letter == letter) {
            reinterpret_cast<uint8_t*>(&flags())[command.flag] = command.value;
            return true;
        }
    }
    return false;
}

}  // namespace

Stage dispatchEmbeddedCommand(uint16_t& position) {
    nextByte(position);  // the slash
    uint8_t letter = nextByte(position);
    if (setCommandFlag(letter))
        return Stage::goOn;
    ViewerFlags& state = flags();
    switch (letter) {
    case lineUpLetter:
        return moveUpOneLine();
    case lineDownLetter:
        return moveDownOneLine();
    case goToTopLetter:
        return redirectUnlessRepeating(Stage::goToTopThenRestart);
    case runCommandLetter:
        return runCommandThenReturnToTop(position);
    case searchJumpLetter:
        return searchJump(position);
    case waitForKeyLetter:
        return waitForKey();
    case replaceHeaderLetter:
        replaceHeader(position);
        break;
    case replaceFooterLetter:
        replaceFooter(position);
        break;
    default:
        if (letter >= firstBookmarkLetter && letter <= lastBookmarkLetter)
            state.pendingBookmark = letter;
        break;
    }
    return Stage::goOn;
}

}  // namespace lectern

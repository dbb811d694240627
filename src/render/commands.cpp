// Embedded commands. A command acts each time its line is drawn. Those that move the view decide
// here whether they can move and, if so, hand the move to the cycle with the stage, so that nothing
// is drawn in between and no drawing nests inside another.
//
// Some commands bring their own line back into the next drawing at the same place and would run
// forever: "~/T", "~/X" or "~/Z" on the top page, "~/{" whose text is found only in its own line, or
// moves that undo each other. Two rules stop them, both in the form the commands already have at
// their limits ("nothing moves and drawing goes on"):
//   1. a return to the top made by a command is not made again while the view is still at the top
//      it made and no command key has been read since (topReturnLatch);
//   2. a search jump that leaves the view where its drawing began does not redraw, and after
//      redirectionLimit redirections without the viewer waiting for a key or a tick, commands that
//      would move the view or ask for a jump do nothing until it waits again (redirectionCount).

#include "render/commands.h"

#include <stddef.h>

#include "console/screen.h"
#include "console/services.h"
#include "image/segment.h"
#include "prompt/run_command.h"
#include "render/renderer.h"
#include "search/text_search.h"
#include "shared/redirections.h"

namespace lectern {
namespace {


Stage redirect(Stage stage) {
    countRedirection();
    return stage;
}

bool mayReturnToTop() { return mayRedirect() && !viewAtCommandsTop(); }

Stage returnToTop() {
    noteReturnToTop();
    return redirect(Stage::goToTopThenRestart);
}

// Reads "{text}" into a buffer of `size` bytes from its first byte; what does not fit is read and
// dropped. Returns false, having consumed one byte, when no brace opens the argument.
bool readArgument(uint16_t& position, uint8_t* buffer, uint8_t size) {
    if (nextByte(position) != '{')
        return false;
    uint8_t stored = 0;
    for (uint8_t byte = nextByte(position); !isArgumentEnd(byte); byte = nextByte(position)) {
        if (stored < size)
            buffer[stored++] = byte;
    }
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
    noteViewerWaited();
    return readKey().character == escapeCharacter ? Stage::quit : Stage::goOn;
}

Stage searchJump(uint16_t& position) {
    InputField<searchFieldCapacity>& field = image().searchField;
    field.capacity = searchFieldCapacity;
    uint8_t copied = 0;
    while (copied < searchFieldCapacity) {
        uint8_t byte = nextByte(position);
        if (isArgumentEnd(byte))
            break;
        field.text[copied++] = byte;
    }
    if (copied < searchFieldCapacity)
        field.text[copied] = 0;
    else
        field.terminator = 0;
    if (!mayRedirect())
        return Stage::goOn;
    int16_t drawnFrom = image().topLine;
    int16_t drawnAt = image().columnOffset;
    ++image().topLine;
    Stage stage = searchFrom();
    if (image().topLine == drawnFrom && image().columnOffset == drawnAt)
        return Stage::goOn;  // it found its own line again: the drawing under way is already that view
    return redirect(stage);
}

Stage runCommandThenReturnToTop(uint16_t& position) {
    if (!mayReturnToTop()) {
        skipArgument(position);
        return Stage::goOn;
    }
    // Only a command that ran waited for a key; one without its argument counts as a redirection.
    runCommand(position);
    return returnToTop();
}

Stage moveUpOneLine() {
    if (image().topLine <= 0 || !mayRedirect())
        return Stage::goOn;
    return redirect(Stage::lineUpThenRedraw);
}

Stage moveDownOneLine() {
    if (documentShorterThanWindow() || image().topLine >= lastPageTop() || !mayRedirect())
        return Stage::goOn;
    return redirect(Stage::lineDownThenRedraw);
}

void request(uint8_t& flag, uint8_t value) {
    if (mayRedirect())
        flag = value;
}

// The commands that only set a flag of ViewerFlags: the letter, the flag and the value it gets.
struct FlagCommand {
    uint8_t letter;
    uint8_t flag;  // offset in ViewerFlags
    uint8_t value;
};

constexpr FlagCommand flagCommands[] = {
    {'S', offsetof(ViewerFlags, pendingMotion), motionForward},
    {'B', offsetof(ViewerFlags, pendingMotion), motionBackward},
    {'Q', offsetof(ViewerFlags, quitRequested), 0xFF},
    {'O', offsetof(ViewerFlags, textHidden), 0xFF},
    {'N', offsetof(ViewerFlags, textHidden), 0},
    {'P', offsetof(ViewerFlags, keysRestricted), 1},
    {'R', offsetof(ViewerFlags, keysRestricted), 0},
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
    case 'U':
        return moveUpOneLine();
    case 'D':
        return moveDownOneLine();
    case 'T':
        return mayReturnToTop() ? returnToTop() : Stage::goOn;
    case 'X':
        return runCommandThenReturnToTop(position);
    case '{':
        return searchJump(position);
    case 'Z':
        if (mayReturnToTop())
            request(state.pendingMotion, motionGoToTop);
        break;
    case 'W':
        return waitForKey();
    case 'H':
        replaceHeader(position);
        break;
    case 'F':
        replaceFooter(position);
        break;
    default:
        if (letter >= '0' && letter <= '9')
            request(state.pendingBookmark, letter);
        break;
    }
    return Stage::goOn;
}

}  // namespace lectern

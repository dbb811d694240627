// Run command. Memory beyond the image goes back to DOS first; the command gets the whole screen,
// blanked in white on blue, and the viewer waits for a key when it returns.

#include "prompt/run_command.h"

#include "console/screen.h"
#include "console/services.h"
#include "image/segment.h"
#include "shared/document.h"
#include "shared/viewer_facts.h"

namespace lectern {
namespace {

constexpr uint8_t tailTextStart = 1;
constexpr char interpreterVariable[] = "COMSPEC=";
constexpr uint8_t interpreterVariableLength = sizeof(interpreterVariable) - 1;
// DOS keeps an environment within 32 KiB; the search never runs past that.
constexpr uint16_t largestEnvironment = 0x8000;

// The paragraphs that hold the PSP and the whole image up to the end of the LineTable (of the last
// chunk, in the extended layout).
uint16_t imageParagraphs() {
    if (documentInChunks())
        return chunkDirectory().programParagraphs;
    uint16_t end = static_cast<uint16_t>(documentStart() + image().documentLength + 2 * image().lineCount + 0x0F);
    return static_cast<uint16_t>(end >> 4);
}

// Copies the command text behind "/C " and closes the tail with CR and its count.
void buildCommandTail(uint16_t& position) {
    uint8_t* tail = image().commandTail;
    uint8_t copied = 0;
    while (copied < longestCommandText) {
        uint8_t byte = nextByte(position);
        if (isArgumentEnd(byte))
            break;
        tail[tailTextStart + 3 + copied] = byte;
        ++copied;
    }
    tail[tailTextStart + 3 + copied] = carriageReturn;
    tail[0] = static_cast<uint8_t>(3 + copied);
}

// Finds the first "COMSPEC=" anywhere in the environment block; the path follows the "=".
bool findInterpreter(uint16_t environment, uint16_t& pathOffset) {
    for (uint16_t start = 0; start < largestEnvironment; ++start) {
        // Two NULs in a row (or one at the start) end the block.
        if (farByte(environment, start) == 0 &&
            (start == 0 || farByte(environment, static_cast<uint16_t>(start - 1)) == 0))
            return false;
        uint8_t matched = 0;
        while (matched < interpreterVariableLength && farByte(environment, static_cast<uint16_t>(start + matched)) ==
                                                          static_cast<uint8_t>(interpreterVariable[matched]))
            ++matched;
        if (matched == interpreterVariableLength) {
            pathOffset = static_cast<uint16_t>(start + interpreterVariableLength);
            return true;
        }
    }
    return false;
}

void blankScreenForCommand() {
    scrollDown(ScrollRequest{0, commandScreenAttribute, 0, 0, footerRow, screenWidth - 1});
    setCursor(0, 0);
}

}  // namespace

void skipArgument(uint16_t& position) {
    if (nextByte(position) != '{')
        return;
    while (!isArgumentEnd(nextByte(position))) {
    }
}

bool runCommand(uint16_t& position) {
    resizeMemory(imageParagraphs());
    uint8_t* tail = image().commandTail;
    tail[tailTextStart + 0] = '/';
    tail[tailTextStart + 1] = 'C';
    tail[tailTextStart + 2] = ' ';
    if (nextByte(position) != '{')
        return false;
    buildCommandTail(position);
    blankScreenForCommand();
    ExecParameterBlock& block = image().execParameterBlock;
    uint16_t segment = programSegment();
    block.commandTailSegment = segment;
    block.firstFcbSegment = segment;
    block.secondFcbSegment = segment;
    uint16_t environment = imageWord(pspEnvironmentSegment);
    uint16_t pathOffset = 0;
    // Without an interpreter nothing runs, but the reader still gets the message and the key wait.
    if (findInterpreter(environment, pathOffset))
        executeProgram(environment, pathOffset);
    writeString(LECTERN_IMAGE_OFFSET(keyWaitMessage));
    readKey();
    return true;
}

}  // namespace lectern

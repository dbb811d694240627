// Go to line: N asks for a line number, counted from 1, and makes that line the top line.

#include <stddef.h>

#include "image/segment.h"
#include "prompt/input_field.h"
#include "shared/document.h"
#include "shared/key_handlers.h"

namespace lectern {
namespace {

constexpr uint16_t lineNumberFieldOffset = LECTERN_IMAGE_OFFSET(lineNumberField);
constexpr uint8_t lineNumberFieldColumn = 19;

bool isDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

// Blanks before the number (one fewer than the field's positions at most), one or more digits, then
// the end or a blank; the reading never looks past the field's last position. A number of five
// digits is counted in 32 bits, so that none wraps round to a line that exists.
template <uint8_t numberPositions, typename Number>
bool readLineNumber(const uint8_t* text, Number& number) {
    uint8_t index = 0;
    while (index < numberPositions - 1 && text[index] == ' ')
        ++index;
    if (!isDigit(text[index]))
        return false;
    number = 0;
    while (index < numberPositions && isDigit(text[index])) {
        number = static_cast<Number>(number * 10 + (text[index] - '0'));
        ++index;
    }
    return index == numberPositions || text[index] == ' ' || text[index] == 0;
}

// An image of the extended layout takes five digits, in the field of its chunk directory.
Stage goToLongLineNumber() {
    uint16_t field = static_cast<uint16_t>(documentStart() + offsetof(ChunkDirectory, lineNumberField));
    showPrompt(LECTERN_IMAGE_OFFSET(lineNumberPrompt), lineNumberFieldColumn);
    Keystroke key = editField(field);
    uint32_t number = 0;
    if (key.character != enterCharacter || fieldTextLength(field) == 0 ||
        !readLineNumber<longLineNumberFieldCapacity>(segmentAddress(fieldText(field)), number))
        return Stage::cycleRedraw;
    if (number > image().lineCount)
        return Stage::cycleRedraw;
    image().topLine = static_cast<int16_t>(number == 0 ? 0 : number - 1);
    return Stage::cycleRedraw;
}

}  // namespace

extern "C" Stage goToLine(uint8_t) {
    if (documentInChunks())
        return goToLongLineNumber();
    showPrompt(LECTERN_IMAGE_OFFSET(lineNumberPrompt), lineNumberFieldColumn);
    Keystroke key = editField(lineNumberFieldOffset);
    uint16_t number = 0;
    if (key.character != enterCharacter || fieldTextLength(lineNumberFieldOffset) == 0 ||
        !readLineNumber<lineNumberFieldCapacity>(image().lineNumberField.text, number))
        return Stage::cycleRedraw;
    if (number > image().lineCount)
        return Stage::cycleRedraw;
    image().topLine = static_cast<int16_t>(number == 0 ? 0 : number - 1);
    return Stage::cycleRedraw;
}

}  // namespace lectern

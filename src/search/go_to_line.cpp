// Go to line: N asks for a line number, counted from 1, and makes that line the top line.

#include "image/segment.h"
#include "prompt/input_field.h"
#include "shared/key_handlers.h"

namespace lectern {
namespace {

constexpr uint16_t lineNumberFieldOffset = LECTERN_IMAGE_OFFSET(lineNumberField);
constexpr uint8_t lineNumberFieldColumn = 19;
constexpr uint8_t numberPositions = lineNumberFieldCapacity;

bool isDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

// Up to three blanks, one or more digits, then the end or a blank; the reading never looks past the
// fourth character.
bool readLineNumber(uint16_t& number) {
    const uint8_t* text = image().lineNumberField.text;
    uint8_t index = 0;
    while (index < numberPositions - 1 && text[index] == ' ')
        ++index;
    if (!isDigit(text[index]))
        return false;
    number = 0;
    while (index < numberPositions && isDigit(text[index])) {
        number = static_cast<uint16_t>(number * 10 + (text[index] - '0'));
        ++index;
    }
    return index == numberPositions || text[index] == ' ' || text[index] == 0;
}

}  // namespace

extern "C" Stage goToLine(uint8_t) {
    showPrompt(LECTERN_IMAGE_OFFSET(lineNumberPrompt), lineNumberFieldColumn);
    Keystroke key = editField(lineNumberFieldOffset);
    uint16_t number = 0;
    if (key.character != enterCharacter || fieldTextLength(lineNumberFieldOffset) == 0 || !readLineNumber(number))
        return Stage::cycleRedraw;
    if (number > image().lineCount)
        return Stage::cycleRedraw;
    image().topLine = static_cast<int16_t>(number == 0 ? 0 : number - 1);
    return Stage::cycleRedraw;
}

}  // namespace lectern

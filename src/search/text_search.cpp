// Text search: F asks for the text, C repeats it from the line after the top line. Only the
// letters a to z are folded; markup bytes compare like any others, and a match never crosses a CR.

#include "search/text_search.h"

#include "image/segment.h"
#include "prompt/input_field.h"
#include "search/search_order.h"
#include "shared/characters.h"
#include "shared/key_handlers.h"

namespace lectern {
namespace {

constexpr uint16_t searchFieldOffset = LECTERN_IMAGE_OFFSET(searchField);
constexpr uint8_t searchFieldColumn = 15;

uint8_t fold(uint8_t byte) { return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - 0x20) : byte; }

// The field's text through the segment accessor: its capacity byte and searchLength are the
// image's, and a patched image may make them reach past the record's 63 positions (the offset then
// wraps within the segment, as it does on DOS).
uint16_t searchTextAt(uint16_t index) { return static_cast<uint16_t>(LECTERN_IMAGE_OFFSET(searchField.text) + index); }
uint8_t searchCharacter(uint16_t index) { return imageByte(searchTextAt(index)); }

bool matchInLine(uint16_t position, uint8_t, uint16_t&) {
    uint16_t length = image().searchLength;
    for (;;) {
        uint8_t byte = documentByte(position++);
        if (byte == carriageReturn)
            return false;
        if (fold(byte) != searchCharacter(0))
            continue;
        uint16_t index = 1;
        for (uint16_t compared = position; index < length; ++index, ++compared) {
            uint8_t next = documentByte(compared);
            if (next == carriageReturn)
                return false;  // the rest of the line is shorter than the text
            if (fold(next) != searchCharacter(index))
                break;
        }
        if (index >= length)
            return true;
    }
}

Stage searchLines(int16_t startLine, uint16_t startIndex) {
    SearchHit hit{0, 0};
    if (searchInOrder(startLine, startIndex, startLine, matchInLine, 0, hit)) {
        image().columnOffset = 0;
        image().topLine = hit.line;
    }
    return Stage::cycleRedraw;
}

}  // namespace

Stage searchFrom() {
    uint8_t length = fieldTextLength(searchFieldOffset);
    image().searchLength = length;
    if (length == 0)
        return Stage::cycleRedraw;
    for (uint8_t index = 0; index < length; ++index)
        setImageByte(searchTextAt(index), fold(searchCharacter(index)));
    return searchLines(image().topLine, static_cast<uint16_t>(image().columnOffset + 1));
}

extern "C" {

Stage findText(uint8_t) {
    showPrompt(LECTERN_IMAGE_OFFSET(searchPrompt), searchFieldColumn);
    Keystroke key = editField(searchFieldOffset);
    if (key.character != enterCharacter || fieldTextLength(searchFieldOffset) == 0)
        return Stage::cycleRedraw;
    return searchFrom();
}

Stage findNext(uint8_t) {
    // An empty field (no search yet, or the prompt left with Esc) matches nothing.
    if (fieldTextLength(searchFieldOffset) == 0 || image().searchLength == 0)
        return Stage::cycleRedraw;
    return searchLines(static_cast<int16_t>(image().topLine + 1), 0);
}

}  // extern "C"

}  // namespace lectern

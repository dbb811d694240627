// The line input field. It talks to the BIOS directly, also while direct video is on, and touches
// no cells but the field's own. Keys are told apart by scan code before character, so keypad keys
// that carry editing scan codes edit.

#include "prompt/input_field.h"

#include "console/screen.h"
#include "image/segment.h"
#include "shared/scan_codes.h"
#include "shared/viewer_facts.h"

namespace lectern {
namespace {

constexpr uint8_t firstTypedCharacter = 0x1C;
constexpr uint8_t lastTypedCharacter = 0x7F;

// The field being edited. It lives in static storage, not on editField's stack: -m16 code reaches a
// fixed address in fewer bytes than a stack slot, and only one field is ever edited at a time.
struct Editor {
    uint16_t field;
    uint8_t* text;  // the field's first text position
    uint8_t capacity;
    CursorPosition start;
    uint8_t cursor;  // index of the text position under the cursor, 0 to capacity
};
Editor editor;

uint8_t* fieldTextAt(uint16_t field) { return segmentAddress(fieldText(field)); }

void placeCursor() { setCursor(editor.start.row, static_cast<uint8_t>(editor.start.column + editor.cursor)); }

void repaint() {
    setCursor(editor.start.row, editor.start.column);
    drawField(editor.field);
    placeCursor();
}

// Closes the gap at the cursor: the terminating NUL moves into the last position.
void deleteAtCursor() {
    for (uint8_t* at = editor.text + editor.cursor; at < editor.text + editor.capacity; ++at)
        at[0] = at[1];
    repaint();
}

void type(uint8_t character) {
    if (image().insertMode) {
        for (uint8_t* at = editor.text + editor.capacity - 1; at > editor.text + editor.cursor; --at)
            at[0] = at[-1];
        repaint();
    }
    editor.text[editor.cursor] = character;
    writeCharacter(character, fieldEmptyAttribute, 1);
    ++editor.cursor;
    placeCursor();
}

void moveLeft() {
    if (editor.cursor == 0)
        return;
    uint8_t* at = editor.text + editor.cursor;
    // Leaving the end of the text over a trailing blank takes that blank away again.
    if (at[0] == 0 && at[-1] == ' ')
        at[-1] = 0;
    --editor.cursor;
    placeCursor();
}

void moveRight() {
    if (editor.cursor >= editor.capacity)
        return;
    uint8_t* at = editor.text + editor.cursor;
    // Moving past the end of the text extends it by a blank, so no NUL stands before the cursor.
    if (at[0] == 0)
        at[0] = ' ';
    ++editor.cursor;
    placeCursor();
}

}  // namespace

void clearField(uint16_t field) {
    uint8_t* text = fieldTextAt(field);
    for (uint8_t index = imageByte(field); index > 0; --index)
        *text++ = 0;
}

void drawField(uint16_t field) {
    uint8_t capacity = imageByte(field);
    CursorPosition start = readCursor();
    writeCharacter(' ', fieldEmptyAttribute, capacity);
    const uint8_t* text = fieldTextAt(field);
    for (uint8_t index = 0; index < capacity; ++index) {
        uint8_t character = text[index];
        if (character == 0 || character == carriageReturn)
            break;
        setCursor(start.row, static_cast<uint8_t>(start.column + index));
        writeCharacter(character, fieldTextAttribute, 1);
    }
    setCursor(start.row, start.column);
}

Keystroke editField(uint16_t field) {
    editor = Editor{field, fieldTextAt(field), imageByte(field), readCursor(), 0};
    drawField(field);
    for (;;) {
        Keystroke key = readKey();
        if (key.character == escapeCharacter) {
            clearField(field);
            return key;
        }
        if (key.character == enterCharacter)
            return key;
        switch (key.scanCode) {
        case deleteScanCode:
            deleteAtCursor();
            continue;
        case leftScanCode:
            moveLeft();
            continue;
        case rightScanCode:
            moveRight();
            continue;
        case insertScanCode:
            image().insertMode ^= 1;
            continue;
        case homeScanCode:
        case endScanCode:
            clearField(field);
            repaint();
            continue;
        default:
            break;
        }
        if (key.character == backspaceCharacter) {
            if (editor.cursor > 0) {
                --editor.cursor;
                placeCursor();
                deleteAtCursor();
            }
            continue;
        }
        if (editor.cursor < editor.capacity && key.character >= firstTypedCharacter &&
            key.character <= lastTypedCharacter)
            type(key.character);
    }
}

uint8_t fieldTextLength(uint16_t field) {
    uint8_t capacity = imageByte(field);
    const uint8_t* text = fieldTextAt(field);
    uint8_t length = 0;
    while (length < capacity && text[length] != 0)
        ++length;
    return length;
}

void showPrompt(uint16_t prompt, uint8_t fieldColumn) {
    setCursor(footerRow, 0);
    for (uint16_t position = prompt; imageByte(position) != 0; ++position)
        teletype(imageByte(position));
    setCursor(footerRow, fieldColumn);
}

}  // namespace lectern

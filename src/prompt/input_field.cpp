// The line input field. It talks to the BIOS directly, also while direct video is on, and touches
// no cells but the field's own. Keys are told apart by scan code before character, so keypad keys
// that carry editing scan codes edit.

#include "prompt/input_field.h"

#include "console/screen.h"
#include "image/segment.h"
#include "shared/scan_codes.h"

namespace lectern {
namespace {

constexpr uint8_t firstTypedCharacter = 0x1C;
constexpr uint8_t lastTypedCharacter = 0x7F;

struct Editor {
    uint16_t field;
    uint8_t capacity;
    CursorPosition start;
    uint8_t cursor;  // index of the text position under the cursor, 0 to capacity

    uint16_t at(uint8_t index) const { return static_cast<uint16_t>(field + 1 + index); }
    uint8_t text(uint8_t index) const { return imageByte(at(index)); }
    void setText(uint8_t index, uint8_t value) const { setImageByte(at(index), value); }
    void placeCursor() const { setCursor(start.row, static_cast<uint8_t>(start.column + cursor)); }

    void repaint() const {
        setCursor(start.row, start.column);
        drawField(field);
        placeCursor();
    }

    // Closes the gap at the cursor: the terminating NUL moves into the last position.
    void deleteAtCursor() const {
        for (uint8_t index = cursor; index < capacity; ++index)
            setText(index, text(static_cast<uint8_t>(index + 1)));
        repaint();
    }

    void type(uint8_t character) {
        if (image().insertMode) {
            for (uint8_t index = static_cast<uint8_t>(capacity - 1); index > cursor; --index)
                setText(index, text(static_cast<uint8_t>(index - 1)));
            repaint();
        }
        setText(cursor, character);
        writeCharacter(character, fieldEmptyAttribute, 1);
        ++cursor;
        placeCursor();
    }

    void moveLeft() {
        if (cursor == 0)
            return;
        // Leaving the end of the text over a trailing blank takes that blank away again.
        if (text(cursor) == 0 && text(static_cast<uint8_t>(cursor - 1)) == ' ')
            setText(static_cast<uint8_t>(cursor - 1), 0);
        --cursor;
        placeCursor();
    }

    void moveRight() {
        if (cursor >= capacity)
            return;
        // Moving past the end of the text extends it by a blank, so no NUL stands before the cursor.
        if (text(cursor) == 0)
            setText(cursor, ' ');
        ++cursor;
        placeCursor();
    }
};

}  // namespace

void clearField(uint16_t field) {
    uint8_t capacity = imageByte(field);
    for (uint8_t index = 0; index < capacity; ++index)
        setImageByte(static_cast<uint16_t>(field + 1 + index), 0);
}

void drawField(uint16_t field) {
    uint8_t capacity = imageByte(field);
    CursorPosition start = readCursor();
    writeCharacter(' ', fieldEmptyAttribute, capacity);
    for (uint8_t index = 0; index < capacity; ++index) {
        uint8_t character = imageByte(static_cast<uint16_t>(field + 1 + index));
        if (character == 0 || character == carriageReturn)
            break;
        setCursor(start.row, static_cast<uint8_t>(start.column + index));
        writeCharacter(character, fieldTextAttribute, 1);
    }
    setCursor(start.row, start.column);
}

Keystroke editField(uint16_t field) {
    Editor editor{field, imageByte(field), readCursor(), 0};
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
            editor.deleteAtCursor();
            continue;
        case leftScanCode:
            editor.moveLeft();
            continue;
        case rightScanCode:
            editor.moveRight();
            continue;
        case insertScanCode:
            image().insertMode ^= 1;
            continue;
        case homeScanCode:
        case endScanCode:
            clearField(field);
            editor.repaint();
            continue;
        default:
            break;
        }
        if (key.character == backspaceCharacter) {
            if (editor.cursor > 0) {
                --editor.cursor;
                editor.placeCursor();
                editor.deleteAtCursor();
            }
            continue;
        }
        if (editor.cursor < editor.capacity && key.character >= firstTypedCharacter &&
            key.character <= lastTypedCharacter)
            editor.type(key.character);
    }
}

uint8_t fieldTextLength(uint16_t field) {
    uint8_t capacity = imageByte(field);
    uint8_t length = 0;
    while (length < capacity && imageByte(static_cast<uint16_t>(field + 1 + length)) != 0)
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

#pragma once
// The one-line editor behind every prompt. A field is addressed by the offset of its InputField
// record: the capacity byte, then the text positions, then the terminating NUL.

#include <stdint.h>

#include "console/services.h"
#include "shared/characters.h"

namespace lectern {

// Edits the field from the cursor position and returns the key that ended the editing (Enter or Esc).
Keystroke editField(uint16_t field);
// Paints the field from the cursor position and leaves the cursor there.
void drawField(uint16_t field);
// Sets every text position to NUL; the terminator is left alone.
void clearField(uint16_t field);

// The length of a field's text, up to its first NUL.
uint8_t fieldTextLength(uint16_t field);
inline uint16_t fieldText(uint16_t field) { return static_cast<uint16_t>(field + 1); }

// Writes a NUL-ended prompt through the teletype from row 24, column 0, and puts the cursor on the
// first cell of its field.
void showPrompt(uint16_t prompt, uint8_t fieldColumn);

}  // namespace lectern

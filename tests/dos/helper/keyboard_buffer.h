#pragma once
// Keystrokes placed in the BIOS keyboard buffer, where the next program reads them as if typed.

#include <stdint.h>

namespace lectern::helper {

// A keystroke as INT 16h returns it: scan code in the high byte, character in the low byte.
// Stores all of them, or none when the buffer has no room for all of them.
bool stuffKeys(const uint16_t* keys, uint8_t count);

// Whether no keystroke is waiting: the head has caught up with the tail.
bool keyboardBufferEmpty();

}  // namespace lectern::helper

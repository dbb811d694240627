#pragma once
// Run command: a braced command text from the document, run through the command interpreter.

#include <stdint.h>

namespace lectern {

// Reads "{text}" at position and runs "/C text" through COMSPEC, then waits for a key, and returns
// true. Without an opening brace nothing runs, the screen is left alone and no key is read: false.
bool runCommand(uint16_t& position);

// Reads a braced argument at position without acting on it.
void skipArgument(uint16_t& position);

}  // namespace lectern

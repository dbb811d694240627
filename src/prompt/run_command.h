#pragma once
// Run command: a braced command text from the document, run through the command interpreter.

#include <stdint.h>

namespace lectern {

// Reads "{text}" at position and runs "/C text" through COMSPEC, then waits for a key, which
// starts the count of redirections again. Without an opening brace nothing runs and the screen is
// left alone.
void runCommand(uint16_t& position);

// Reads a braced argument at position without acting on it.
void skipArgument(uint16_t& position);

}  // namespace lectern

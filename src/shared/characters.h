#pragma once
// The character codes the core tells apart, in the document and in keystrokes alike.

#include <stdint.h>

namespace lectern {

constexpr uint8_t backspaceCharacter = 0x08;
constexpr uint8_t lineFeed = 0x0A;
constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t escapeCharacter = 0x1B;
constexpr uint8_t spaceCharacter = 0x20;
constexpr uint8_t markupIntroducer = '~';

// Enter reaches the viewer as a carriage return.
constexpr uint8_t enterCharacter = carriageReturn;

}  // namespace lectern

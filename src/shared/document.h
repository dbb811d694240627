#pragma once
// The document's bytes as every layer reads them: lines through the LineTable, and the one read
// position through which the renderer, the embedded commands and the run-command argument go.

#include <stdint.h>

#include "image/segment.h"
#include "shared/characters.h"

namespace lectern {

// LineTable entry i: the offset of the first byte of line i (the last entry is the document's end).
inline uint16_t lineStart(uint16_t line) { return imageWord(static_cast<uint16_t>(image().lineTable + 2 * line)); }

// Returns the byte at the read position and advances past it.
inline uint8_t nextByte(uint16_t& position) { return imageByte(position++); }

// A command's braced argument ends at its closing brace or at the line's CR, whichever comes first.
inline bool isArgumentEnd(uint8_t byte) { return byte == '}' || byte == carriageReturn; }

}  // namespace lectern

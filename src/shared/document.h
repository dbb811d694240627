#pragma once
// The document's bytes as every layer reads them: lines through the LineTable, and the one read
// position through which the renderer, the embedded commands and the run-command argument go.
//
// In the standard layout the text and its LineTable follow the fixed part in the program's segment.
// In the extended layout (image/document_chunks.h) each chunk of lines has its own segment and
// LineTable: lineStart picks the chunk that holds the line, and every byte read after it, up to the
// line's CR, comes from that chunk. A line never spans two chunks, so a position within a line is a
// 16-bit offset whichever the layout.

#include <stddef.h>
#include <stdint.h>

#include "image/document_chunks.h"
#include "image/segment.h"
#include "shared/characters.h"

namespace lectern {

// A word of the extended layout's ChunkEntry `chunk`: `field` is its offset in the entry.
uint16_t chunkWord(uint16_t chunk, size_t field);

// The extended layout's LineTable entry `line - firstLine + after` of the chunk that holds `line`,
// with that chunk's segment picked for the bytes read next.
uint16_t chunkLineEntry(uint16_t line, uint8_t after);

// The directory of the extended layout, behind the fixed part.
inline ChunkDirectory& chunkDirectory() { return *reinterpret_cast<ChunkDirectory*>(segmentAddress(documentStart())); }

// LineTable entry i: the offset of the first byte of line i (the last entry is the document's end).
inline uint16_t lineStart(uint16_t line) {
    if (documentInChunks())
        return chunkLineEntry(line, 0);
    return imageWord(static_cast<uint16_t>(image().lineTable + 2 * line));
}

// The bytes of a text line before its CR LF.
inline uint16_t lineLength(uint16_t line) {
    if (documentInChunks())
        return static_cast<uint16_t>(chunkLineEntry(line, 1) - chunkLineEntry(line, 0) - 2);
    return static_cast<uint16_t>(lineStart(static_cast<uint16_t>(line + 1)) - lineStart(line) - 2);
}

// Returns the byte at the read position and advances past it.
inline uint8_t nextByte(uint16_t& position) { return documentByte(position++); }

// A command's braced argument ends at its closing brace or at the line's CR, whichever comes first.
inline bool isArgumentEnd(uint8_t byte) { return byte == '}' || byte == carriageReturn; }

}  // namespace lectern

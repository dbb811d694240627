// Finding a line's chunk in the extended layout. There are a few chunks (ten at most fill a DOS
// machine's memory), so the table is read from the last chunk down: a lookup costs the same
// whatever the line, and nothing is cached that a patched image or a DOS command could make stale.

#include "shared/document.h"

#include <stddef.h>

namespace lectern {
uint16_t chunkWord(uint16_t chunk, size_t field) {
    return imageWord(
        static_cast<uint16_t>(documentStart() + sizeof(ChunkDirectory) + chunk * sizeof(ChunkEntry) + field));
}

uint16_t chunkLineEntry(uint16_t line, uint8_t after) {
    uint16_t chunk = chunkDirectory().chunkCount;
    do {
        --chunk;
    } while (chunk != 0 && chunkWord(chunk, offsetof(ChunkEntry, firstLine)) > line);
    selectDocumentSegment(static_cast<uint16_t>(programSegment() + chunkWord(chunk, offsetof(ChunkEntry, segment))));
    uint16_t index = static_cast<uint16_t>(line - chunkWord(chunk, offsetof(ChunkEntry, firstLine)) + after);
    return documentWord(static_cast<uint16_t>(chunkWord(chunk, offsetof(ChunkEntry, lineTable)) + 2 * index));
}

}  // namespace lectern

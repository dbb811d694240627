#pragma once
// Memory access for the native core: its segment is a 64 KiB array held by the emulated PC, and every
// access goes through a 16-bit offset into it, so nothing can reach outside it.

#include <stdint.h>

namespace lectern {

struct NativeSegment {
    uint8_t* bytes;            // the program segment prefix and the loaded image, from the program's segment up
    uint16_t documentStart;    // the end of the fixed part of the loaded image
    uint16_t segment;          // the segment number the program believes it has
    uint32_t memorySize;       // the bytes of program memory from `bytes` on
    bool documentInChunks;     // the image has the extended layout
    uint16_t documentSegment;  // the segment of the chunk picked last (the program's own in the standard layout)
};
extern NativeSegment nativeSegment;

inline uint8_t* segmentAddress(uint16_t offset) { return nativeSegment.bytes + offset; }

inline uint16_t imageWord(uint16_t offset) {
    return static_cast<uint16_t>(nativeSegment.bytes[offset] | nativeSegment.bytes[static_cast<uint16_t>(offset + 1)]
                                                                   << 8);
}
inline void setImageWord(uint16_t offset, uint16_t value) {
    nativeSegment.bytes[offset] = static_cast<uint8_t>(value);
    nativeSegment.bytes[static_cast<uint16_t>(offset + 1)] = static_cast<uint8_t>(value >> 8);
}

// Other segments (video memory, the environment block) belong to the emulated PC.
uint8_t farByte(uint16_t segment, uint16_t offset);
void setFarWord(uint16_t segment, uint16_t offset, uint16_t value);

inline uint16_t programSegment() { return nativeSegment.segment; }

// The document's bytes: in the program's segment for the standard layout, in the chunk's segment for
// the extended one. A patched image may name a chunk segment anywhere: what lies outside program
// memory reads as FFh, as unmapped memory does on many machines.
inline bool documentInChunks() { return nativeSegment.documentInChunks; }
inline void selectDocumentSegment(uint16_t segment) { nativeSegment.documentSegment = segment; }
inline uint16_t documentSegment() { return nativeSegment.documentSegment; }
inline uint8_t documentByte(uint16_t offset) {
    uint32_t at =
        static_cast<uint32_t>(static_cast<uint16_t>(nativeSegment.documentSegment - nativeSegment.segment)) * 16 +
        offset;
    return at < nativeSegment.memorySize ? nativeSegment.bytes[at] : 0xFF;
}
inline uint16_t documentWord(uint16_t offset) {
    return static_cast<uint16_t>(documentByte(offset) | documentByte(static_cast<uint16_t>(offset + 1)) << 8);
}
inline uint16_t documentStart() { return nativeSegment.documentStart; }

}  // namespace lectern

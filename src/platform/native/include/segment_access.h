#pragma once
// Memory access for the native core: its segment is a 64 KiB array held by the emulated PC, and every
// access goes through a 16-bit offset into it, so nothing can reach outside it.

#include <stdint.h>

namespace lectern {

struct NativeSegment {
    uint8_t* bytes;            // 65,536 bytes: the program segment prefix and the loaded image
    uint16_t documentStart;    // the end of the fixed part of the loaded image
    uint16_t segment;          // the segment number the program believes it has
};
extern NativeSegment nativeSegment;

inline uint8_t* segmentAddress(uint16_t offset) { return nativeSegment.bytes + offset; }

inline uint16_t imageWord(uint16_t offset) {
    return static_cast<uint16_t>(nativeSegment.bytes[offset] |
                                 nativeSegment.bytes[static_cast<uint16_t>(offset + 1)] << 8);
}
inline void setImageWord(uint16_t offset, uint16_t value) {
    nativeSegment.bytes[offset] = static_cast<uint8_t>(value);
    nativeSegment.bytes[static_cast<uint16_t>(offset + 1)] = static_cast<uint8_t>(value >> 8);
}

// Other segments (video memory, the environment block) belong to the emulated PC.
uint8_t farByte(uint16_t segment, uint16_t offset);
void setFarWord(uint16_t segment, uint16_t offset, uint16_t value);

inline uint16_t programSegment() { return nativeSegment.segment; }
inline uint16_t documentStart() { return nativeSegment.documentStart; }

}  // namespace lectern

#pragma once
// Memory access for the DOS image: DS is the image's own segment, so an offset is a near pointer;
// other segments are reached through FS. Not ES: the compiler takes ES to equal DS and fills and
// copies through ES:DI, so a far access that left ES at video memory would send the next string
// instruction there.

#include <stdint.h>

namespace lectern {

inline uint8_t* segmentAddress(uint16_t offset) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(offset)); }

inline uint16_t imageWord(uint16_t offset) { return *reinterpret_cast<uint16_t*>(segmentAddress(offset)); }
inline void setImageWord(uint16_t offset, uint16_t value) {
    *reinterpret_cast<uint16_t*>(segmentAddress(offset)) = value;
}

inline uint8_t farByte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "b"(offset) : "memory");
    return value;
}

inline void setFarWord(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("movw %0, %%fs\n\tmovw %2, %%fs:(%1)" : : "r"(segment), "b"(offset), "r"(value) : "memory");
}

// The program's own segment, which is also the segment of its program segment prefix.
inline uint16_t programSegment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// The document's bytes. The fixed part of the standard layout finds them in its own segment; the one
// of the extended layout (built with LECTERN_EXTENDED_LAYOUT) in the segment of the chunk that
// shared/document.cpp last picked, held in GS, which neither the compiled code nor the services use.
#if defined(LECTERN_EXTENDED_LAYOUT)
constexpr bool documentInChunks() { return true; }
inline void selectDocumentSegment(uint16_t segment) { asm volatile("movw %0, %%gs" : : "r"(segment)); }
inline uint8_t documentByte(uint16_t offset) {
    uint8_t value;
    asm volatile("movb %%gs:(%1), %0" : "=q"(value) : "b"(offset));
    return value;
}
inline uint16_t documentWord(uint16_t offset) {
    uint16_t value;
    asm volatile("movw %%gs:(%1), %0" : "=r"(value) : "b"(offset));
    return value;
}
inline uint16_t documentSegment() {
    uint16_t segment;
    asm volatile("movw %%gs, %0" : "=r"(segment));
    return segment;
}
#else
constexpr bool documentInChunks() { return false; }
inline void selectDocumentSegment(uint16_t) {}
inline uint8_t documentByte(uint16_t offset) { return *segmentAddress(offset); }
inline uint16_t documentWord(uint16_t offset) { return imageWord(offset); }
#endif

// The end of the fixed part, where the document starts; the linker script defines the symbol.
extern "C" char documentStartSymbol[];
inline uint16_t documentStart() { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(documentStartSymbol)); }

}  // namespace lectern

#pragma once
// Words in other segments (the BIOS data area). FS carries the segment: the compiler never uses it,
// so DS and ES keep the values its code relies on.

#include <stdint.h>

namespace lectern::helper {

inline uint16_t farWord(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(value) : "r"(segment), "b"(offset) : "memory");
    return value;
}

inline void setFarWord(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("movw %0, %%fs\n\tmovw %2, %%fs:(%1)" : : "r"(segment), "b"(offset), "r"(value) : "memory");
}

inline void disableInterrupts() { asm volatile("cli" ::: "memory"); }
inline void enableInterrupts() { asm volatile("sti" ::: "memory"); }

}  // namespace lectern::helper

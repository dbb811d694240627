#pragma once
// The processor's registers as an interrupt service sees them: read from the emulated CPU before the
// service and written back after it, with the 8- and 16-bit views that the BIOS and DOS use.

#include <cstdint>

namespace lectern::x86 {

struct CpuRegisters {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
    uint32_t esi = 0;
    uint32_t edi = 0;
    uint32_t ebp = 0;
    uint32_t esp = 0;
    uint16_t cs = 0;
    uint16_t ds = 0;
    uint16_t es = 0;
    uint16_t ss = 0;
    uint16_t fs = 0;
    uint16_t gs = 0;
    uint16_t ip = 0;
    uint32_t eflags = 0;
};

constexpr uint32_t carryFlag = 0x0001;
constexpr uint32_t zeroFlag = 0x0040;
constexpr uint32_t trapFlag = 0x0100;
constexpr uint32_t interruptFlag = 0x0200;
constexpr uint32_t directionFlag = 0x0400;
// The flags a program can set or clear with popf in real mode; bit 1 always reads as one.
constexpr uint32_t realModeFlags = 0x0FD5;
constexpr uint32_t alwaysSetFlag = 0x0002;

inline uint16_t word(uint32_t value) { return static_cast<uint16_t>(value); }
inline uint8_t lowByte(uint32_t value) { return static_cast<uint8_t>(value); }
inline uint8_t highByte(uint32_t value) { return static_cast<uint8_t>(value >> 8); }

inline void setWord(uint32_t& target, uint16_t value) { target = (target & 0xFFFF0000u) | value; }
inline void setLowByte(uint32_t& target, uint8_t value) { target = (target & 0xFFFFFF00u) | value; }
inline void setHighByte(uint32_t& target, uint8_t value) {
    target = (target & 0xFFFF00FFu) | static_cast<uint32_t>(value) << 8;
}

inline void setFlag(uint32_t& flags, uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

}  // namespace lectern::x86

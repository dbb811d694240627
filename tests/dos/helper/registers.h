#pragma once
// One register set for every BIOS and DOS call of the helper, in the order interrupt_door.S loads and
// stores it.

#include <stdint.h>

namespace lectern {

struct BiosRegisters {
    union {
        uint16_t ax;
        struct {
            uint8_t al, ah;
        };
    };
    union {
        uint16_t bx;
        struct {
            uint8_t bl, bh;
        };
    };
    union {
        uint16_t cx;
        struct {
            uint8_t cl, ch;
        };
    };
    union {
        uint16_t dx;
        struct {
            uint8_t dl, dh;
        };
    };
    uint16_t si;
    uint16_t di;
    uint16_t ds;
    uint16_t es;
    uint16_t flags;
};
static_assert(sizeof(BiosRegisters) == 18, "interrupt_door.S expects nine words");

constexpr uint16_t carryFlag = 0x0001;
constexpr uint16_t zeroFlag = 0x0040;

extern "C" void interruptDoor(uint8_t number, BiosRegisters* registers);

}  // namespace lectern

// The BIOS keyboard buffer is a ring of words in the BIOS data area. The BIOS takes keystrokes at
// the head and the keyboard interrupt adds them at the tail; both pointers and the ring's bounds
// are offsets in segment 0040h. One slot always stays free, so that a full ring differs from an
// empty one: the standard ring of 16 words holds 15 keystrokes.

#include "keyboard_buffer.h"

#include "far_memory.h"

namespace lectern::helper {
namespace {

constexpr uint16_t biosDataSegment = 0x0040;
constexpr uint16_t headPointer = 0x001A;
constexpr uint16_t tailPointer = 0x001C;
constexpr uint16_t ringStartPointer = 0x0080;
constexpr uint16_t ringEndPointer = 0x0082;
constexpr uint16_t standardRingStart = 0x001E;
constexpr uint16_t standardRingEnd = 0x003E;

uint16_t nextSlot(uint16_t slot, uint16_t ringStart, uint16_t ringEnd) {
    slot = static_cast<uint16_t>(slot + 2);
    return slot >= ringEnd ? ringStart : slot;
}

}  // namespace

bool stuffKeys(const uint16_t* keys, uint8_t count) {
    // The keyboard interrupt must not add a keystroke between reading the tail and storing it.
    disableInterrupts();
    uint16_t ringStart = farWord(biosDataSegment, ringStartPointer);
    uint16_t ringEnd = farWord(biosDataSegment, ringEndPointer);
    // The oldest BIOSes do not keep the bounds; they always use the standard ring.
    if (ringEnd <= ringStart || ringEnd - ringStart < 4) {
        ringStart = standardRingStart;
        ringEnd = standardRingEnd;
    }
    uint16_t head = farWord(biosDataSegment, headPointer);
    uint16_t tail = farWord(biosDataSegment, tailPointer);

    // Check the room first, so that a failure leaves the buffer as it was.
    uint16_t slot = tail;
    for (uint8_t index = 0; index < count; ++index) {
        slot = nextSlot(slot, ringStart, ringEnd);
        if (slot == head) {
            enableInterrupts();
            return false;
        }
    }

    for (uint8_t index = 0; index < count; ++index) {
        setFarWord(biosDataSegment, tail, keys[index]);
        tail = nextSlot(tail, ringStart, ringEnd);
    }
    setFarWord(biosDataSegment, tailPointer, tail);
    enableInterrupts();
    return true;
}

bool keyboardBufferEmpty() { return farWord(biosDataSegment, headPointer) == farWord(biosDataSegment, tailPointer); }

}  // namespace lectern::helper

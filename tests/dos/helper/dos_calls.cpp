// The helper's services through interruptDoor (interrupt_door.S), which keeps the C++
// environment intact whatever the BIOS or DOS does to the registers.

#include "dos_calls.h"

#include <stdint.h>

#include "registers.h"

namespace lectern::helper {
namespace {

constexpr uint8_t videoInterrupt = 0x10;
constexpr uint8_t dosInterrupt = 0x21;

// A clean register set for one function: the data segments are the helper's own, so names and
// buffers are near offsets, and the carry flag starts set so that a service that does nothing at all
// reads as a failure.
BiosRegisters registersFor(uint8_t function) {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    BiosRegisters registers{};
    registers.ds = segment;
    registers.es = segment;
    registers.ah = function;
    registers.flags = carryFlag;
    return registers;
}

BiosRegisters call(uint8_t number, BiosRegisters registers) {
    interruptDoor(number, &registers);
    return registers;
}

uint16_t nearOffset(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

bool succeeded(const BiosRegisters& result) { return (result.flags & carryFlag) == 0; }

}  // namespace

void setVideoMode(uint8_t mode) {
    BiosRegisters registers = registersFor(0x00);
    registers.al = mode;
    call(videoInterrupt, registers);
}

VideoState readVideoState() {
    BiosRegisters result = call(videoInterrupt, registersFor(0x0F));
    return VideoState{result.al, result.ah};
}

CursorPlace readCursor() {
    BiosRegisters registers = registersFor(0x03);
    registers.bh = 0;
    BiosRegisters result = call(videoInterrupt, registers);
    return CursorPlace{result.dh, result.dl};
}

bool createFile(const char* name, uint16_t& handle) {
    BiosRegisters registers = registersFor(0x3C);
    registers.cx = 0;
    registers.dx = nearOffset(name);
    BiosRegisters result = call(dosInterrupt, registers);
    if (!succeeded(result))
        return false;
    handle = result.ax;
    return true;
}

bool writeFile(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t byteCount) {
    BiosRegisters registers = registersFor(0x40);
    registers.bx = handle;
    registers.cx = byteCount;
    registers.ds = segment;
    registers.dx = offset;
    BiosRegisters result = call(dosInterrupt, registers);
    // DOS reports a full disk as a short count, not as an error.
    return succeeded(result) && result.ax == byteCount;
}

bool closeFile(uint16_t handle) {
    BiosRegisters registers = registersFor(0x3E);
    registers.bx = handle;
    return succeeded(call(dosInterrupt, registers));
}

void writeString(const char* textEndedByDollar) {
    BiosRegisters registers = registersFor(0x09);
    registers.dx = nearOffset(textEndedByDollar);
    call(dosInterrupt, registers);
}

FarAddress readInterruptVector(uint8_t number) {
    BiosRegisters registers = registersFor(0x35);
    registers.al = number;
    BiosRegisters result = call(dosInterrupt, registers);
    return FarAddress{result.bx, result.es};
}

void setInterruptVector(uint8_t number, uint16_t handlerOffset) {
    BiosRegisters registers = registersFor(0x25);
    registers.al = number;
    registers.dx = handlerOffset;
    call(dosInterrupt, registers);
}

FarAddress inDosFlagAddress() {
    BiosRegisters result = call(dosInterrupt, registersFor(0x34));
    return FarAddress{result.bx, result.es};
}

uint8_t currentDrive() { return call(dosInterrupt, registersFor(0x19)).al; }

bool readCurrentDirectory(char* buffer) {
    BiosRegisters registers = registersFor(0x47);
    registers.dl = 0;  // the current drive
    registers.si = nearOffset(buffer);
    return succeeded(call(dosInterrupt, registers));
}

void freeMemory(uint16_t segment) {
    BiosRegisters registers = registersFor(0x49);
    registers.es = segment;
    call(dosInterrupt, registers);
}

void keepResident(uint16_t paragraphs, uint8_t exitCode) {
    BiosRegisters registers = registersFor(0x31);
    registers.al = exitCode;
    registers.dx = paragraphs;
    call(dosInterrupt, registers);
    for (;;) {
    }
}

}  // namespace lectern::helper

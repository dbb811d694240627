// The service interface on a real PC: each service is one register set through interruptDoor.

#include "console/services.h"

#include "platform/dos/registers.h"

namespace lectern {
namespace {

constexpr uint8_t videoInterrupt = 0x10;
constexpr uint8_t keyboardInterrupt = 0x16;
constexpr uint8_t clockInterrupt = 0x1A;
constexpr uint8_t dosInterrupt = 0x21;

// Services read their results from the register set in place: one set on the stack, no copies.
BiosRegisters& call(uint8_t number, BiosRegisters& registers) {
    interruptDoor(number, &registers);
    return registers;
}

void scroll(uint8_t function, const ScrollRequest& request) {
    BiosRegisters registers;
    prepareRegisters(registers, function);
    registers.al = request.lineCount;
    registers.bh = request.attribute;
    registers.ch = request.topRow;
    registers.cl = request.leftColumn;
    registers.dh = request.bottomRow;
    registers.dl = request.rightColumn;
    call(videoInterrupt, registers);
}

bool openedHandle(const BiosRegisters& result, uint16_t& handle) {
    if (result.flags & carryFlag)
        return false;
    handle = result.ax;
    return true;
}

BiosRegisters& prepared(BiosRegisters& registers, uint8_t function) {
    prepareRegisters(registers, function);
    return registers;
}

}  // namespace

void prepareRegisters(BiosRegisters& registers, uint8_t function) {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    registers = BiosRegisters{};
    registers.ds = segment;
    registers.es = segment;
    registers.ah = function;
    registers.flags = carryFlag;
}

uint8_t readVideoMode() {
    BiosRegisters registers;
    return call(videoInterrupt, prepared(registers, 0x0F)).al;
}

void setCursor(uint8_t row, uint8_t column) {
    BiosRegisters registers;
    prepareRegisters(registers, 0x02);
    registers.dh = row;
    registers.dl = column;
    call(videoInterrupt, registers);
}

CursorPosition readCursor() {
    BiosRegisters registers;
    BiosRegisters& result = call(videoInterrupt, prepared(registers, 0x03));
    return CursorPosition{result.dh, result.dl};
}

void scrollUp(const ScrollRequest& request) { scroll(0x06, request); }
void scrollDown(const ScrollRequest& request) { scroll(0x07, request); }

void writeCharacter(uint8_t character, uint8_t attribute, uint16_t count) {
    BiosRegisters registers;
    prepareRegisters(registers, 0x09);
    registers.al = character;
    registers.bl = attribute;
    registers.cx = count;
    call(videoInterrupt, registers);
}

void teletype(uint8_t character) {
    BiosRegisters registers;
    prepareRegisters(registers, 0x0E);
    registers.al = character;
    call(videoInterrupt, registers);
}

Keystroke readKey() {
    BiosRegisters registers;
    BiosRegisters& result = call(keyboardInterrupt, prepared(registers, 0x00));
    return Keystroke{result.al, result.ah};
}

bool checkKey(Keystroke& waiting) {
    BiosRegisters registers;
    prepareRegisters(registers, 0x01);
    registers.flags = zeroFlag;  // a BIOS that does nothing reports no key
    BiosRegisters& result = call(keyboardInterrupt, registers);
    if (result.flags & zeroFlag)
        return false;
    waiting = Keystroke{result.al, result.ah};
    return true;
}

uint32_t readTickCount() {
    BiosRegisters registers;
    BiosRegisters& result = call(clockInterrupt, prepared(registers, 0x00));
    return static_cast<uint32_t>(result.cx) << 16 | result.dx;
}

uint8_t readPort(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void disableInterrupts() { asm volatile("cli" ::: "memory"); }
void enableInterrupts() { asm volatile("sti" ::: "memory"); }

void writeString(uint16_t textOffset) {
    BiosRegisters registers;
    prepareRegisters(registers, 0x09);
    registers.dx = textOffset;
    call(dosInterrupt, registers);
}

bool createFile(uint16_t nameOffset, uint16_t& handle) {
    BiosRegisters registers;
    prepareRegisters(registers, 0x3C);
    registers.cx = 0;
    registers.dx = nameOffset;
    return openedHandle(call(dosInterrupt, registers), handle);
}

bool openFile(uint16_t nameOffset, uint16_t& handle) {
    BiosRegisters registers;
    prepareRegisters(registers, 0x3D);
    registers.al = 0x02;
    registers.dx = nameOffset;
    return openedHandle(call(dosInterrupt, registers), handle);
}

void writeFile(uint16_t handle, uint16_t bufferOffset, uint16_t byteCount) {
    BiosRegisters registers;
    prepareRegisters(registers, 0x40);
    registers.bx = handle;
    registers.cx = byteCount;
    registers.dx = bufferOffset;
    call(dosInterrupt, registers);
}

void closeFile(uint16_t handle) {
    BiosRegisters registers;
    prepareRegisters(registers, 0x3E);
    registers.bx = handle;
    call(dosInterrupt, registers);
}

void resizeMemory(uint16_t paragraphs) {
    BiosRegisters registers;
    prepareRegisters(registers, 0x4A);
    registers.bx = paragraphs;
    call(dosInterrupt, registers);  // ES is the program's segment, whose block begins at the PSP
}

void executeProgram(uint16_t pathSegment, uint16_t pathOffset) { execDoor(pathSegment, pathOffset); }

void exitProgram(uint8_t code) {
    BiosRegisters registers;
    prepareRegisters(registers, 0x4C);
    registers.al = code;
    call(dosInterrupt, registers);
    for (;;) {
    }
}

}  // namespace lectern

// The service interface on a real PC: each service issues its own INT with its registers as asm
// operands.
//
// The compiled code takes DS = ES = SS = CS, BP and a clear direction flag as given, and some BIOSes
// change BP, DS or ES in their video functions: every INT goes through SERVICE_CALL, which keeps those
// three on the stack and clears the direction flag afterwards. SI and DI, which BIOSes may use as
// scratch too, are clobbers of every call, and so is every register a service hands nothing back in
// but may change. Flags come back as asm flag outputs ("=@ccc": carry, "=@ccz": zero).

#include "console/services.h"

#include "platform/dos/exec_door.h"

namespace lectern {
namespace {

#define SERVICE_CALL(number)                                 \
    "pushw %%ds\n\tpushw %%es\n\tpushw %%bp\n\tint $" number \
    "\n\tpopw %%bp\n\tpopw %%es\n\tpopw %%ds\n\t"            \
    "cld"

// A function number in AH and a byte in AL.
constexpr uint16_t functionWith(uint8_t function, uint8_t low) { return static_cast<uint16_t>(function << 8 | low); }

// The parameters come in the order -mregparm=3 passes them (EAX, EDX, ECX, then the stack), so the
// first three need no moves.
void videoService(uint16_t ax, uint16_t dx, uint16_t cx, uint16_t bx) {
    asm volatile(SERVICE_CALL("0x10") : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx) : : "si", "di", "cc");
}

void scroll(uint8_t function, const ScrollRequest& request) {
    videoService(functionWith(function, request.lineCount), functionWith(request.bottomRow, request.rightColumn),
                 functionWith(request.topRow, request.leftColumn), functionWith(request.attribute, 0));
}

// What a DOS function hands back: AX, and whether the carry flag was clear.
struct DosResult {
    uint16_t ax;
    bool succeeded;
};

// A DOS function that may read memory we name. The carry starts set, so a DOS that does nothing at
// all reads as a failure. Inlined, each call loads only the registers its function takes (measured:
// 48 bytes less than one shared copy).
inline __attribute__((always_inline)) DosResult dosService(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    bool failed;
    asm volatile("stc\n\t" SERVICE_CALL("0x21")
                 : "=@ccc"(failed), "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
                 :
                 : "si", "di", "memory");
    return DosResult{ax, !failed};
}

bool openedHandle(uint16_t function, uint16_t nameOffset, uint16_t& handle) {
    DosResult result = dosService(function, 0, 0, nameOffset);
    if (result.succeeded)
        handle = result.ax;
    return result.succeeded;
}

}  // namespace

uint8_t readVideoMode() {
    uint16_t ax = functionWith(0x0F, 0);
    asm volatile(SERVICE_CALL("0x10") : "+a"(ax) : : "bx", "cx", "dx", "si", "di", "cc");
    return static_cast<uint8_t>(ax);
}

void setCursor(uint8_t row, uint8_t column) { videoService(functionWith(0x02, 0), functionWith(row, column), 0, 0); }

CursorPosition readCursor() {
    uint16_t ax = functionWith(0x03, 0), bx = 0, cx, dx;
    asm volatile(SERVICE_CALL("0x10") : "+a"(ax), "+b"(bx), "=c"(cx), "=d"(dx) : : "si", "di", "cc");
    return CursorPosition{static_cast<uint8_t>(dx >> 8), static_cast<uint8_t>(dx)};
}

void scrollUp(const ScrollRequest& request) { scroll(0x06, request); }
void scrollDown(const ScrollRequest& request) { scroll(0x07, request); }

void writeCharacter(uint8_t character, uint8_t attribute, uint16_t count) {
    videoService(functionWith(0x09, character), 0, count, attribute);
}

void teletype(uint8_t character) { videoService(functionWith(0x0E, character), 0, 0, 0); }

Keystroke readKey() {
    uint16_t ax = functionWith(0x00, 0);
    asm volatile(SERVICE_CALL("0x16") : "+a"(ax) : : "bx", "cx", "dx", "si", "di", "cc");
    return Keystroke{static_cast<uint8_t>(ax), static_cast<uint8_t>(ax >> 8)};
}

bool checkKey(Keystroke& waiting) {
    uint16_t ax = functionWith(0x01, 0);
    bool none;
    // The zero flag starts set (cmp), so a BIOS that does nothing reports no key.
    asm volatile("cmpb %%ah, %%ah\n\t" SERVICE_CALL("0x16") : "=@ccz"(none), "+a"(ax) : : "bx", "cx", "dx", "si", "di");
    if (none)
        return false;
    waiting = Keystroke{static_cast<uint8_t>(ax), static_cast<uint8_t>(ax >> 8)};
    return true;
}

uint32_t readTickCount() {
    uint16_t ax = functionWith(0x00, 0), cx, dx;
    asm volatile(SERVICE_CALL("0x1A") : "+a"(ax), "=c"(cx), "=d"(dx) : : "bx", "si", "di", "cc");
    return static_cast<uint32_t>(cx) << 16 | dx;
}

uint8_t readPort(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void disableInterrupts() { asm volatile("cli" ::: "memory"); }
void enableInterrupts() { asm volatile("sti" ::: "memory"); }

void writeString(uint16_t textOffset) { dosService(functionWith(0x09, 0), 0, 0, textOffset); }

bool createFile(uint16_t nameOffset, uint16_t& handle) {
    return openedHandle(functionWith(0x3C, 0), nameOffset, handle);
}

bool openFile(uint16_t nameOffset, uint16_t& handle) {
    return openedHandle(functionWith(0x3D, 0x02), nameOffset, handle);
}

void writeFile(uint16_t handle, uint16_t bufferOffset, uint16_t byteCount) {
    dosService(functionWith(0x40, 0), handle, byteCount, bufferOffset);
}

// DS is the compiled code's data segment: it is set to the buffer's only around the INT, and comes
// back from the stack. The segment travels in SI, which the call may change like every service's.
void writeFileFrom(uint16_t handle, uint16_t segment, uint16_t bufferOffset, uint16_t byteCount) {
    uint16_t ax = functionWith(0x40, 0);
    asm volatile("pushw %%ds\n\tmovw %%si, %%ds\n\t" SERVICE_CALL("0x21") "\n\tpopw %%ds"
                 : "+a"(ax), "+b"(handle), "+c"(byteCount), "+d"(bufferOffset), "+S"(segment)
                 :
                 : "di", "cc", "memory");
}

void closeFile(uint16_t handle) { dosService(functionWith(0x3E, 0), handle, 0, 0); }

// ES is the program's segment, whose block begins at the PSP.
void resizeMemory(uint16_t paragraphs) { dosService(functionWith(0x4A, 0), paragraphs, 0, 0); }

void executeProgram(uint16_t pathSegment, uint16_t pathOffset) { execDoor(pathSegment, pathOffset); }

void exitProgram(uint8_t code) {
    dosService(functionWith(0x4C, code), 0, 0, 0);
    for (;;) {
    }
}

#undef SERVICE_CALL

}  // namespace lectern

// Serving INT 10h, 16h, 1Ah, 20h and 21h: a switch on AH per interrupt, one named function a case.

#include "platform/x86/interrupt_services.h"

#include <string>

#include "base/hex_text.h"

namespace lectern::x86 {
namespace {

constexpr uint8_t videoInterrupt = 0x10;
constexpr uint8_t keyboardInterrupt = 0x16;
constexpr uint8_t clockInterrupt = 0x1A;
constexpr uint8_t terminateInterrupt = 0x20;
constexpr uint8_t dosInterrupt = 0x21;

constexpr uint8_t loadAndExecute = 0x00;
constexpr uint16_t cursorShape = 0x0607;  // the BIOS hands back the cursor's scan lines in CX

std::string serviceName(uint8_t number, uint8_t function) {
    return "INT " + assemblerHexByte(number) + " function " + assemblerHexByte(function);
}

Result<Nothing> unserved(uint8_t number, uint8_t function) {
    return Error{serviceName(number, function) + " is not served by the emulated PC"};
}

// The emulated PC keeps one display page, the one every screen service of the viewer names.
Result<Nothing> requirePageZero(uint8_t function, const CpuRegisters& registers) {
    if (highByte(registers.ebx) == 0)
        return Nothing{};
    return Error{serviceName(videoInterrupt, function) + " names display page " +
                 assemblerHexByte(highByte(registers.ebx)) + "; only page 0 is modelled"};
}

void setCarry(CpuRegisters& registers, bool on) { setFlag(registers.eflags, carryFlag, on); }

// ---- INT 10h.

Result<Nothing> readVideoMode(pc::Machine& machine, CpuRegisters& registers) {
    uint8_t mode = machine.readVideoMode();
    setLowByte(registers.eax, mode);
    setHighByte(registers.eax, machine.videoColumns());
    setHighByte(registers.ebx, 0);  // the active page
    return Nothing{};
}

Result<Nothing> setCursor(pc::Machine& machine, CpuRegisters& registers) {
    Result<Nothing> page = requirePageZero(0x02, registers);
    if (page)
        machine.setCursor(highByte(registers.edx), lowByte(registers.edx));
    return page;
}

Result<Nothing> readCursor(pc::Machine& machine, CpuRegisters& registers) {
    Result<Nothing> page = requirePageZero(0x03, registers);
    if (!page)
        return page;
    CursorPosition cursor = machine.readCursor();
    setHighByte(registers.edx, cursor.row);
    setLowByte(registers.edx, cursor.column);
    setWord(registers.ecx, cursorShape);
    return Nothing{};
}

ScrollRequest scrollRequest(const CpuRegisters& registers) {
    return ScrollRequest{lowByte(registers.eax), highByte(registers.ebx), highByte(registers.ecx),
                         lowByte(registers.ecx), highByte(registers.edx), lowByte(registers.edx)};
}

Result<Nothing> scrollUp(pc::Machine& machine, CpuRegisters& registers) {
    machine.scrollUp(scrollRequest(registers));
    return Nothing{};
}

Result<Nothing> scrollDown(pc::Machine& machine, CpuRegisters& registers) {
    machine.scrollDown(scrollRequest(registers));
    return Nothing{};
}

Result<Nothing> writeCharacter(pc::Machine& machine, CpuRegisters& registers) {
    Result<Nothing> page = requirePageZero(0x09, registers);
    if (page)
        machine.writeCharacter(lowByte(registers.eax), lowByte(registers.ebx), word(registers.ecx));
    return page;
}

Result<Nothing> teletype(pc::Machine& machine, CpuRegisters& registers) {
    Result<Nothing> page = requirePageZero(0x0E, registers);
    if (page)
        machine.teletype(lowByte(registers.eax));
    return page;
}

Result<Nothing> serveVideo(pc::Machine& machine, CpuRegisters& registers) {
    uint8_t function = highByte(registers.eax);
    switch (function) {
    case 0x02:
        return setCursor(machine, registers);
    case 0x03:
        return readCursor(machine, registers);
    case 0x06:
        return scrollUp(machine, registers);
    case 0x07:
        return scrollDown(machine, registers);
    case 0x09:
        return writeCharacter(machine, registers);
    case 0x0E:
        return teletype(machine, registers);
    case 0x0F:
        return readVideoMode(machine, registers);
    default:
        return unserved(videoInterrupt, function);
    }
}

// ---- INT 16h and INT 1Ah. A spent key script ends the run; the registers no longer matter then.

void putKeystroke(CpuRegisters& registers, const Keystroke& keystroke) {
    setLowByte(registers.eax, keystroke.character);
    setHighByte(registers.eax, keystroke.scanCode);
}

Result<Nothing> readKey(pc::Machine& machine, CpuRegisters& registers) {
    if (std::optional<Keystroke> keystroke = machine.readKey())
        putKeystroke(registers, *keystroke);
    return Nothing{};
}

// ZF set: nothing is waiting. ZF clear: AX holds the waiting key, which stays in the buffer.
Result<Nothing> checkKey(pc::Machine& machine, CpuRegisters& registers) {
    std::optional<Keystroke> waiting = machine.checkKey();
    setFlag(registers.eflags, zeroFlag, !waiting);
    if (waiting)
        putKeystroke(registers, *waiting);
    return Nothing{};
}

Result<Nothing> serveKeyboard(pc::Machine& machine, CpuRegisters& registers) {
    uint8_t function = highByte(registers.eax);
    switch (function) {
    case 0x00:
        return readKey(machine, registers);
    case 0x01:
        return checkKey(machine, registers);
    default:
        return unserved(keyboardInterrupt, function);
    }
}

Result<Nothing> readTickCount(pc::Machine& machine, CpuRegisters& registers) {
    uint32_t ticks = machine.readTickCount();
    setWord(registers.ecx, static_cast<uint16_t>(ticks >> 16));
    setWord(registers.edx, static_cast<uint16_t>(ticks));
    setLowByte(registers.eax, 0);  // no midnight has passed
    return Nothing{};
}

Result<Nothing> serveClock(pc::Machine& machine, CpuRegisters& registers) {
    uint8_t function = highByte(registers.eax);
    if (function == 0x00)
        return readTickCount(machine, registers);
    return unserved(clockInterrupt, function);
}

// ---- INT 21h and INT 20h.

// DOS answers with CF clear and a value in AX, or CF set and the error code in AX.
void putDosResult(CpuRegisters& registers, const pc::DosResult& result) {
    setWord(registers.eax, result.ok() ? result.value : static_cast<uint16_t>(result.error));
    setCarry(registers, !result.ok());
}

Result<Nothing> writeString(pc::Machine& machine, CpuRegisters& registers) {
    machine.writeString(registers.ds, word(registers.edx));
    setLowByte(registers.eax, '$');
    return Nothing{};
}

Result<Nothing> createFile(pc::Machine& machine, CpuRegisters& registers) {
    if (word(registers.ecx) != 0)
        return Error{serviceName(dosInterrupt, 0x3C) + " with attributes " + assemblerHexWord(word(registers.ecx)) +
                     "; only 0 is modelled"};
    putDosResult(registers, machine.createFile(registers.ds, word(registers.edx)));
    return Nothing{};
}

Result<Nothing> openFile(pc::Machine& machine, CpuRegisters& registers) {
    putDosResult(registers, machine.openFile(registers.ds, word(registers.edx), lowByte(registers.eax)));
    return Nothing{};
}

Result<Nothing> writeFile(pc::Machine& machine, CpuRegisters& registers) {
    putDosResult(registers,
                 machine.writeFile(word(registers.ebx), registers.ds, word(registers.edx), word(registers.ecx)));
    return Nothing{};
}

Result<Nothing> closeFile(pc::Machine& machine, CpuRegisters& registers) {
    putDosResult(registers, machine.closeFile(word(registers.ebx)));
    return Nothing{};
}

Result<Nothing> resizeMemory(pc::Machine& machine, CpuRegisters& registers) {
    putDosResult(registers, machine.resizeMemory(registers.es, word(registers.ebx)));
    return Nothing{};
}

// DOS keeps no register across EXEC but CS and IP; only the carry flag says how it went. Every other
// register comes back holding something else, and the segments point at memory that is not mapped,
// so an image that touched its stack or its data before restoring them would fault at once.
void scrambleAfterExecute(CpuRegisters& registers, const pc::DosResult& result) {
    registers.eax = 0xDEAD0001;
    registers.ebx = 0xDEAD0002;
    registers.ecx = 0xDEAD0003;
    registers.edx = 0xDEAD0004;
    registers.esi = 0xDEAD0005;
    registers.edi = 0xDEAD0006;
    registers.ebp = 0xDEAD0007;
    registers.esp = 0xDEAD0000 | stackPointerAfterExecute;
    registers.ds = 0x5000;
    registers.es = 0x5100;
    registers.ss = 0x5200;
    registers.fs = 0x5300;
    registers.gs = 0x5400;
    // Every arithmetic flag set, the direction flag too; the trap flag stays clear and the interrupt
    // flag as it was.
    registers.eflags =
        (registers.eflags & interruptFlag) | (realModeFlags & ~(trapFlag | interruptFlag)) | alwaysSetFlag;
    setCarry(registers, !result.ok());
}

Result<Nothing> execute(pc::Machine& machine, CpuRegisters& registers) {
    if (lowByte(registers.eax) != loadAndExecute)
        return Error{serviceName(dosInterrupt, 0x4B) + " subfunction " + assemblerHexByte(lowByte(registers.eax)) +
                     " is not served; only 00h, load and execute"};
    pc::DosResult result = machine.execute(registers.ds, word(registers.edx), registers.es, word(registers.ebx));
    scrambleAfterExecute(registers, result);
    return Nothing{};
}

Result<Nothing> exitProgram(pc::Machine& machine, CpuRegisters& registers) {
    machine.exit(lowByte(registers.eax));
    return Nothing{};
}

Result<Nothing> serveDos(pc::Machine& machine, CpuRegisters& registers) {
    uint8_t function = highByte(registers.eax);
    switch (function) {
    case 0x09:
        return writeString(machine, registers);
    case 0x3C:
        return createFile(machine, registers);
    case 0x3D:
        return openFile(machine, registers);
    case 0x3E:
        return closeFile(machine, registers);
    case 0x40:
        return writeFile(machine, registers);
    case 0x4A:
        return resizeMemory(machine, registers);
    case 0x4B:
        return execute(machine, registers);
    case 0x4C:
        return exitProgram(machine, registers);
    default:
        return unserved(dosInterrupt, function);
    }
}

// DOS takes the program segment prefix of the ending program from CS.
Result<Nothing> terminate(pc::Machine& machine, CpuRegisters& registers) {
    if (registers.cs != pc::programSegmentNumber)
        return Error{"INT 20h with CS = " + assemblerHexWord(registers.cs) + ", not the program's segment " +
                     assemblerHexWord(pc::programSegmentNumber)};
    machine.terminate();
    return Nothing{};
}

}  // namespace

Result<Nothing> serveInterrupt(pc::Machine& machine, uint8_t number, CpuRegisters& registers) {
    switch (number) {
    case videoInterrupt:
        return serveVideo(machine, registers);
    case keyboardInterrupt:
        return serveKeyboard(machine, registers);
    case clockInterrupt:
        return serveClock(machine, registers);
    case terminateInterrupt:
        return terminate(machine, registers);
    case dosInterrupt:
        return serveDos(machine, registers);
    default:
        return Error{"INT " + assemblerHexByte(number) + " (AH = " + assemblerHexByte(highByte(registers.eax)) +
                     ") is not served by the emulated PC"};
    }
}

}  // namespace lectern::x86

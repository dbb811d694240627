// The service interface for the native core, served by the active machine, and the native core's
// memory outside its own segment. Each service leaves the core through RunStopped once the machine
// says the run is over, since the core's waits and its exit never return on their own.

#include "console/services.h"
#include "image/layout.h"
#include "platform/native/bridge.h"
#include "segment_access.h"

namespace lectern {

NativeSegment nativeSegment{nullptr, 0, 0};

namespace pc::native {
namespace {

Machine* active = nullptr;

Machine& machine() {
    if (!active)
        throw RunStopped{};
    return *active;
}

// Stops the core when the call just made has ended the run.
void checkRunning() {
    if (!active->running())
        throw RunStopped{};
}

template <typename Value>
Value checked(Value value) {
    checkRunning();
    return value;
}

}  // namespace

Machine* activeMachine() { return active; }
void setActiveMachine(Machine* machine) { active = machine; }

}  // namespace pc::native

using pc::native::checked;
using pc::native::checkRunning;
using pc::native::machine;

uint8_t farByte(uint16_t segment, uint16_t offset) { return checked(machine().readFar(segment, offset)); }

void setFarWord(uint16_t segment, uint16_t offset, uint16_t value) {
    machine().writeFarWord(segment, offset, value);
    checkRunning();
}

uint8_t readVideoMode() { return checked(machine().readVideoMode()); }

void setCursor(uint8_t row, uint8_t column) {
    machine().setCursor(row, column);
    checkRunning();
}

CursorPosition readCursor() { return checked(machine().readCursor()); }

void scrollUp(const ScrollRequest& request) {
    machine().scrollUp(request);
    checkRunning();
}

void scrollDown(const ScrollRequest& request) {
    machine().scrollDown(request);
    checkRunning();
}

void writeCharacter(uint8_t character, uint8_t attribute, uint16_t count) {
    machine().writeCharacter(character, attribute, count);
    checkRunning();
}

void teletype(uint8_t character) {
    machine().teletype(character);
    checkRunning();
}

Keystroke readKey() { return checked(machine().readKey()).value_or(Keystroke{0, 0}); }

bool checkKey(Keystroke& waiting) {
    std::optional<Keystroke> key = checked(machine().checkKey());
    if (!key)
        return false;
    waiting = *key;
    return true;
}

uint32_t readTickCount() { return checked(machine().readTickCount()); }

uint8_t readPort(uint16_t port) { return checked(machine().readPort(port)); }

// The native core has no interrupts to hold off.
void disableInterrupts() {}
void enableInterrupts() {}

void writeString(uint16_t textOffset) {
    machine().writeString(programSegment(), textOffset);
    checkRunning();
}

bool createFile(uint16_t nameOffset, uint16_t& handle) {
    pc::DosResult result = checked(machine().createFile(programSegment(), nameOffset));
    if (result.ok())
        handle = result.value;
    return result.ok();
}

bool openFile(uint16_t nameOffset, uint16_t& handle) {
    constexpr uint8_t readWriteAccess = 0x02;
    pc::DosResult result = checked(machine().openFile(programSegment(), nameOffset, readWriteAccess));
    if (result.ok())
        handle = result.value;
    return result.ok();
}

void writeFile(uint16_t handle, uint16_t bufferOffset, uint16_t byteCount) {
    machine().writeFile(handle, programSegment(), bufferOffset, byteCount);
    checkRunning();
}

void closeFile(uint16_t handle) {
    machine().closeFile(handle);
    checkRunning();
}

void writeFileFrom(uint16_t handle, uint16_t segment, uint16_t bufferOffset, uint16_t byteCount) {
    machine().writeFile(handle, segment, bufferOffset, byteCount);
    checkRunning();
}

void resizeMemory(uint16_t paragraphs) {
    machine().resizeMemory(programSegment(), paragraphs);
    checkRunning();
}

void executeProgram(uint16_t pathSegment, uint16_t pathOffset) {
    machine().execute(pathSegment, pathOffset, programSegment(), LECTERN_IMAGE_OFFSET(execParameterBlock));
    checkRunning();
}

void exitProgram(uint8_t code) {
    machine().exit(code);
    throw pc::native::RunStopped{};
}

}  // namespace lectern

// The keyboard hook's C++ half: what to do about one INT 16h call, the snapshot files, and the
// installation. keyboard_hook_entry.S is the interrupt entry that calls serveKeyboardHook on the
// hook's own stack; keyboard_hook.h describes the design.

#include "keyboard_hook.h"

#include <stddef.h>
#include <stdint.h>

#include "dos_calls.h"
#include "far_memory.h"
#include "keyboard_buffer.h"
#include "screen_file.h"

namespace lectern::helper {

constexpr uint8_t directoryBufferSize = 64;
// "C:\" + the directory + "\" + NAME + the digit + ".BIN" + NUL.
constexpr uint8_t snapshotPathCapacity = 3 + directoryBufferSize + 1 + maximumSnapshotBaseLength + 1 + 4 + 1;

// The hook's state, the one writable record of the helper: it stays resident with the code. The
// first fields are read and written by keyboard_hook_entry.S at the offsets asserted below.
struct HookState {
    FarAddress previousHandler;   // where every call goes on to
    uint32_t callerStackPointer;  // the caller's ESP and SS while the hook runs on its own stack
    uint16_t callerStackSegment;
    uint8_t busy;            // set while the hook works; a nested call goes straight on
    uint8_t emptyTicks;      // ticks in a row in which a check found the buffer empty
    uint16_t lastEmptyTick;  // the low word of the tick count at the last of them
    uint8_t snapshotCount;
    uint8_t digitIndex;  // where the snapshot's number goes in snapshotPath
    FarAddress inDosFlag;
    char snapshotPath[snapshotPathCapacity];
};
static_assert(offsetof(HookState, previousHandler) == 0, "keyboard_hook_entry.S chains through offset 0");
static_assert(offsetof(HookState, callerStackPointer) == 4, "keyboard_hook_entry.S keeps ESP at offset 4");
static_assert(offsetof(HookState, callerStackSegment) == 8, "keyboard_hook_entry.S keeps SS at offset 8");
static_assert(offsetof(HookState, busy) == 10, "keyboard_hook_entry.S tests the busy flag at offset 10");

namespace {

constexpr uint8_t keyboardInterrupt = 0x16;
constexpr uint16_t escapeKey = 0x011B;
constexpr uint16_t biosDataSegment = 0x0040;
constexpr uint16_t tickCountLowWord = 0x006C;
constexpr uint16_t pspEnvironmentSegment = 0x002C;
constexpr char snapshotExtension[] = ".BIN";

enum class KeyboardRequest : uint8_t { read, check, other };

KeyboardRequest requestOf(uint8_t function) {
    switch (function) {
    case 0x00:
    case 0x10:
        return KeyboardRequest::read;
    case 0x01:
    case 0x11:
        return KeyboardRequest::check;
    default:
        return KeyboardRequest::other;
    }
}

bool isNameCharacter(char character) {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           (character >= '0' && character <= '9') || character == '_' || character == '-';
}

uint16_t programSegment() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

uint16_t nearOffset(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

}  // namespace
}  // namespace lectern::helper

extern "C" {
// Named for keyboard_hook_entry.S; zero in the file, so nothing needs setting up before use.
__attribute__((section(".hookdata"))) lectern::helper::HookState hookState = {};
void keyboardHook();
// The linker script's end of what stays resident: the program and the hook's stack.
extern char residentEnd[];
}

namespace lectern::helper {
namespace {

// Counts the check and tells whether the buffer has now been empty for long enough.
bool emptyLongEnough() {
    uint16_t tick = farWord(biosDataSegment, tickCountLowWord);
    if (hookState.emptyTicks == 0 || tick != hookState.lastEmptyTick) {
        hookState.lastEmptyTick = tick;
        ++hookState.emptyTicks;
    }
    return hookState.emptyTicks >= emptyTickLimit;
}

bool insideDos() {
    const FarAddress& flag = hookState.inDosFlag;
    return flag.segment != 0 && (farWord(flag.segment, flag.offset) & 0xFF) != 0;
}

void saveSnapshot() {
    if (hookState.snapshotCount >= maximumSnapshotCount)
        return;
    ++hookState.snapshotCount;
    if (insideDos())
        return;
    hookState.snapshotPath[hookState.digitIndex] = static_cast<char>('0' + hookState.snapshotCount);
    saveScreen(hookState.snapshotPath);
}

void append(uint8_t& length, const char* text, uint8_t count) {
    for (uint8_t index = 0; index < count; ++index)
        hookState.snapshotPath[length++] = text[index];
}

// "D:\DIRECTORY\NAME?.BIN", with the place of the digit noted.
bool prepareSnapshotPath(const Word& baseName) {
    char directory[directoryBufferSize] = {};
    if (!readCurrentDirectory(directory))
        return false;
    uint8_t length = 0;
    char drive[3] = {static_cast<char>('A' + currentDrive()), ':', '\\'};
    append(length, drive, sizeof drive);
    uint8_t directoryLength = 0;
    while (directoryLength < directoryBufferSize - 1 && directory[directoryLength] != '\0')
        ++directoryLength;
    append(length, directory, directoryLength);
    if (directoryLength != 0)
        append(length, "\\", 1);
    append(length, baseName.text, baseName.length);
    hookState.digitIndex = length;
    append(length, "1", 1);
    append(length, snapshotExtension, sizeof snapshotExtension - 1);
    hookState.snapshotPath[length] = '\0';
    return true;
}

}  // namespace

HookRefusal installKeyboardHook(const Word& baseName) {
    if (baseName.length == 0 || baseName.length > maximumSnapshotBaseLength)
        return HookRefusal::badName;
    for (uint8_t index = 0; index < baseName.length; ++index) {
        if (!isNameCharacter(baseName.text[index]))
            return HookRefusal::badName;
    }
    if (!prepareSnapshotPath(baseName))
        return HookRefusal::noDirectory;
    hookState.inDosFlag = inDosFlagAddress();
    hookState.previousHandler = readInterruptVector(keyboardInterrupt);
    setInterruptVector(keyboardInterrupt, nearOffset(reinterpret_cast<const void*>(&keyboardHook)));

    // The hook needs no environment; give it back so that only code and stack stay.
    uint16_t environment = farWord(programSegment(), pspEnvironmentSegment);
    if (environment != 0) {
        freeMemory(environment);
        setFarWord(programSegment(), pspEnvironmentSegment, 0);
    }
    uint16_t paragraphs = static_cast<uint16_t>((nearOffset(residentEnd) + 15) >> 4);
    keepResident(paragraphs, 0);
}

}  // namespace lectern::helper

// Called by keyboard_hook_entry.S for every INT 16h, with the function number from AH; when it
// returns, the call goes on to the previous handler with the caller's registers.
extern "C" void serveKeyboardHook(uint8_t function) {
    using namespace lectern::helper;
    KeyboardRequest request = requestOf(function);
    if (request == KeyboardRequest::other)
        return;
    if (!keyboardBufferEmpty()) {
        hookState.emptyTicks = 0;
        return;
    }
    if (request == KeyboardRequest::check && !emptyLongEnough())
        return;
    hookState.emptyTicks = 0;
    saveSnapshot();
    stuffKeys(&escapeKey, 1);
}

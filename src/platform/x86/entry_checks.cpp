// Checks on a loaded program's CS:IP and SS:SP.

#include "platform/x86/entry_checks.h"

#include "base/hex_text.h"

namespace lectern::x86 {
namespace {

constexpr uint32_t paragraphBytes = 16;
constexpr uint32_t pspParagraphs = 0x10;
constexpr uint32_t segmentBytes = 0x10000;

// Takes the offset as 32 bits, since callers pass 10000h and byte counts that can exceed 64 KiB,
// which a 16-bit offset would wrap.
uint32_t linear(uint16_t segment, uint32_t offset) { return static_cast<uint32_t>(segment) * paragraphBytes + offset; }

// The first push goes just below SS:SP, and SP = 0 pushes at the top of the segment.
uint32_t stackTop(const pc::LoadedProgram& program) {
    // With SS = 1000h and SP = 0 this gives 20000h, the address just above the first word pushed
    // at 1000:FFFE.
    return linear(program.stackSegment, program.stackPointer == 0 ? segmentBytes : program.stackPointer);
}

}  // namespace

Result<Nothing> checkEntry(const pc::LoadedProgram& program, uint16_t minimumExtraParagraphs) {
    uint32_t segmentStart = linear(program.pspSegment, 0);
    uint32_t code = linear(program.codeSegment, program.instructionPointer);
    if (code < segmentStart || code >= segmentStart + segmentBytes)
        return Error{"the entry point " + farAddress(program.codeSegment, program.instructionPointer) +
                     " lies outside the 64 KiB at the PSP " + assemblerHexWord(program.pspSegment)};
    uint32_t stack = stackTop(program);
    // The bounds mirror those for the code: the top is an exclusive end. For a PSP at 1000h, code
    // may start at 10000h to 1FFFFh, while the stack top may be 10001h to 20000h.
    if (stack <= segmentStart || stack > segmentStart + segmentBytes)
        return Error{"the initial stack " + farAddress(program.stackSegment, program.stackPointer) +
                     " lies outside the 64 KiB at the PSP " + assemblerHexWord(program.pspSegment)};
    // Rounds up, so a module of 33 bytes counts as 3 paragraphs.
    uint32_t moduleParagraphs = (program.loadModuleSize + paragraphBytes - 1) / paragraphBytes;
    uint32_t guaranteedParagraphs = pspParagraphs + moduleParagraphs + minimumExtraParagraphs;
    // A 1000-byte module with a minimum of 20h paragraphs gives 16 + 63 + 32 = 111 paragraphs, so
    // the top may be at most 1776 bytes above the PSP.
    if (stack > linear(program.pspSegment, guaranteedParagraphs * paragraphBytes))
        return Error{"the initial stack " + farAddress(program.stackSegment, program.stackPointer) +
                     " lies beyond the " + assemblerHexWord(static_cast<uint16_t>(guaranteedParagraphs)) +
                     " paragraphs the header asks for at least (e_minalloc " +
                     assemblerHexWord(minimumExtraParagraphs) + ")"};
    return Nothing{};
}

}  // namespace lectern::x86

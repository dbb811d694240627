#pragma once
// Loads an MZ executable into the emulated PC as DOS does: the program segment prefix at offset 0
// of the program's segment, the load module at 0100h, relocations applied, the memory block that
// DOS would give it recorded in the machine.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/pc/machine.h"

namespace lectern::pc {

// Where the loaded program starts, as DOS would set its registers (DS = ES = the PSP's segment).
struct LoadedProgram {
    uint16_t pspSegment = programSegmentNumber;
    uint16_t codeSegment = 0;
    uint16_t instructionPointer = 0;
    uint16_t stackSegment = 0;
    uint16_t stackPointer = 0;
    uint32_t loadModuleSize = 0;   // bytes, placed from offset 0100h of the PSP's segment
    uint16_t blockParagraphs = 0;  // the memory block DOS gives it, from the PSP up
};

// Program segment prefix fields that DOS fills in.
constexpr uint16_t pspMemoryTop = 0x0002;    // the first segment past the program's block
constexpr uint16_t pspHandleTable = 0x0018;  // 20 handle entries
constexpr uint16_t pspDosCall = 0x0050;      // INT 21h, RETF
constexpr uint16_t pspCommandTail = 0x0080;
// What memory beyond the load module holds: DOS does not clear it, and a fixed non-zero byte makes a
// program that counts on zeroed memory fail the same way on every run.
constexpr uint8_t unloadedMemoryByte = 0xF6;

// Where the program starts, or what is wrong with the file (and then nothing is loaded).
Result<LoadedProgram> loadExecutable(Machine& machine, const std::vector<uint8_t>& file);

}  // namespace lectern::pc

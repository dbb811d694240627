#pragma once
// Moving the emulated CPU's registers in and out of a CpuRegisters set, one batch each way, and
// naming where the CPU is.

#include <unicorn/unicorn.h>

#include <string>

#include "platform/x86/cpu_registers.h"

namespace lectern::x86 {

CpuRegisters readRegisters(uc_engine* engine);
// Writes every register but IP; CS is written with the value it holds, which leaves it alone.
void writeRegisters(uc_engine* engine, const CpuRegisters& registers);
// Writes, as writeRegisters would, only the registers whose values differ between the two sets.
void writeChangedRegisters(uc_engine* engine, const CpuRegisters& before, const CpuRegisters& after);

struct StackRegisters {
    uint16_t ss = 0;
    uint16_t sp = 0;
};
// SS and SP in one call, as the stack watch reads them at every block.
StackRegisters readStackRegisters(uc_engine* engine);

uint16_t readRegister(uc_engine* engine, uc_x86_reg which);
// CS:IP as "1000:0123".
std::string currentAddress(uc_engine* engine);

}  // namespace lectern::x86

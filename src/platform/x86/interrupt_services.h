#pragma once
// The BIOS and DOS interrupts a real image issues, served by the emulated PC. Each function is
// decoded from its registers exactly as the DOS target's service wrappers load them, handed to the
// same Machine call the native core makes (so both runs leave the same trace), and its results are
// written back into the registers and flags as the BIOS and DOS return them.

#include <cstdint>

#include "base/result.h"
#include "platform/pc/machine.h"
#include "platform/x86/cpu_registers.h"

namespace lectern::x86 {

// What SP holds when DOS comes back from EXEC, before the program loads its own again.
constexpr uint16_t stackPointerAfterExecute = 0x0008;

// Serves `int number` with the registers the program issued it with. An interrupt or function the
// model does not serve, or one issued with registers it cannot honour, is an error naming both;
// the run has ended when machine.runEnd() is no longer running (an exit, or a key script spent).
Result<Nothing> serveInterrupt(pc::Machine& machine, uint8_t number, CpuRegisters& registers);

}  // namespace lectern::x86

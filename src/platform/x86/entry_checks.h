#pragma once
// The runner's checks on where a loaded program starts, beyond those DOS makes when it loads one:
// the emulated PC maps the program's memory as the 64 KiB at its PSP, so the entry point and the
// initial stack must lie there, and the stack DOS starts the program on must lie inside the memory
// the header is sure to get (its minimum allocation), not only inside what DOS happens to give.

#include <cstdint>

#include "base/result.h"
#include "platform/pc/program_loader.h"

namespace lectern::x86 {

Result<Nothing> checkEntry(const pc::LoadedProgram& program, uint16_t minimumExtraParagraphs);

}  // namespace lectern::x86

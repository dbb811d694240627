#pragma once
// Runs a real executable's x86 code under unicorn against the emulated PC: the program is loaded as
// DOS loads it, its memory is the machine's own buffers mapped into the guest, each BIOS and DOS
// interrupt becomes the Machine call the native core makes, and port reads go to the machine's
// ports. The run ends when the machine's run ends (the program exits, the key script is spent, or
// something is not served) or when the runner itself finds a fault: a memory access outside the
// mapped memory (which comes in whole 4 KiB pages: reads and writes in the rest of the two pages
// the program's 64 KiB starts and ends in are not seen, code run there is), an interrupt the machine
// does not serve, the stack outside its area, or the instruction budget spent. Every ending is the machine's: runEnd(), exitCode() and faultReason()
// tell it, and RunResult repeats them with the runner's own measures.

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image/layout.h"
#include "platform/pc/machine.h"

namespace lectern::x86 {

// The offsets SP may take while SS is the program's segment: from a full stack at `lowest` to an
// empty one at `top`.
struct StackArea {
    uint16_t lowest = 0;
    uint16_t top = 0;
};

// How closely the runner follows the program. Block by block (at the start of every translated
// block, that is after every jump, call and return, and at every interrupt) is fast: the stack
// pointer is looked at there, so a push inside a block that is popped again before the block ends
// goes unseen, and a memory or port fault is located by the block it lies in. Instruction by
// instruction is exact in both and runs at about a third of the speed. The instruction count is
// exact either way; a port read inside a block is stamped with the count at the block's end.
enum class Granularity { blocks, instructions };

struct RunOptions {
    // The run ends as a fault once this many instructions have run.
    uint64_t instructionBudget = 2'000'000'000;
    // This build's image stack; empty for a program with another layout, whose SP is then only
    // measured. The watch starts once SP first lies inside the area, since DOS starts the program
    // on the stack the header gives, and pauses from EXEC until the program has its stack back.
    std::optional<StackArea> stackArea = StackArea{LECTERN_IMAGE_OFFSET(stackArea), stackTop};
    Granularity granularity = Granularity::blocks;
    // How the reader ends a run of code that may loop without a service call: asked about every
    // 20 ms of running, and at once after the flag (set by a signal handler) is seen set; true ends
    // the run as the end of the input does. Empty: only the budget ends such a loop.
    std::function<bool()> readerEndsRun;
    const volatile std::sig_atomic_t* endRequestFlag = nullptr;
};

struct RunResult {
    pc::RunEnd end = pc::RunEnd::running;  // exited, keysSpent or fault
    std::optional<uint8_t> exitCode;       // when exited
    std::string faultReason;               // when a fault
    uint64_t instructions = 0;             // instructions executed
    // The lowest SP seen on the program's stack: while SS was the program's segment, but for the
    // moments between EXEC and the program's restoring of SS and SP (FFFFh when never).
    uint16_t lowestStackPointer = 0xFFFF;
    // For each line of the machine's trace, the instructions executed by the time the call that
    // first wrote it was made (lines recorded before the run count 0). The difference between two
    // lines is the cost of the work between those calls, such as one full redraw.
    std::vector<uint64_t> instructionsAtTraceLine;
};

// Loads `executable` into the machine as DOS does (program segment prefix at
// pc::programSegmentNumber) and runs it from its entry point until the run ends. A file that cannot
// be loaded ends the run as a fault that says why, before any instruction runs.
RunResult runExecutable(pc::Machine& machine, const std::vector<uint8_t>& executable, const RunOptions& options = {});

}  // namespace lectern::x86

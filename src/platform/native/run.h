#pragma once
// Runs an executable's viewer natively: the machine loads the file as DOS would, and the native core,
// compiled into this program, plays the part of the fixed part's x86 code on it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/machine.h"

namespace lectern::pc {

struct RunOutcome {
    RunEnd end = RunEnd::running;
    std::optional<uint8_t> exitCode;  // when the program exited
    std::string faultReason;          // when it ended in a fault (a load error included)
};

// Loads the executable into the machine and runs the native core on it until the program exits, the
// key script is spent or the machine meets a fault. The machine is left as the run left it: screen,
// trace, files, EXEC records. A machine runs one program; use a fresh one for each run.
RunOutcome runNative(Machine& machine, const std::vector<uint8_t>& executable);

}  // namespace lectern::pc

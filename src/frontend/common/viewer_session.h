#pragma once
// Runs an image's viewer on a machine a face has set up: on the native core for the fixed part this
// build embeds (unless the x86 runner is asked for), on the image's own x86 code otherwise.

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "image/reader.h"
#include "platform/pc/machine.h"

namespace lectern::common {

enum class Runner : uint8_t { native, emulated };

// The runner for an image: the native core only for the fixed part this build embeds.
Runner runnerFor(const ImageFile& image, Runner asked);

// What only the x86 runner needs: its code may loop without a service call, which only these end.
struct EmulatedRunWatch {
    // The runner's own budget when empty.
    std::optional<uint64_t> instructionBudget;
    // Asked now and then, and at once after the flag is set: true ends the run (see x86::RunOptions).
    std::function<bool()> readerEndsRun;
    const volatile std::sig_atomic_t* endRequestFlag = nullptr;
};

struct ViewerEnding {
    pc::RunEnd end = pc::RunEnd::running;
    std::string faultReason;  // when a fault
};

ViewerEnding runViewer(pc::Machine& machine, const ImageFile& image, Runner runner, const EmulatedRunWatch& watch = {});

}  // namespace lectern::common

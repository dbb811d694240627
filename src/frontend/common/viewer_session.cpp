// The viewer session.

#include "frontend/common/viewer_session.h"

#include "platform/native/run.h"
#include "platform/x86/runner.h"

namespace lectern::common {

// Picks the core for an image and runs its viewer there, giving the same kind of ending from
// either core. runViewer obeys the runner it is handed without checking it against the image, so a
// caller passes its wish through runnerFor first.
Runner runnerFor(const ImageFile& image, Runner asked) {
    return image.matchesEmbeddedFixedPart ? asked : Runner::emulated;
}

ViewerEnding runViewer(pc::Machine& machine, const ImageFile& image, Runner runner, const EmulatedRunWatch& watch) {
    if (runner == Runner::native) {
        pc::RunOutcome outcome = pc::runNative(machine, image.fileBytes);
        return ViewerEnding{outcome.end, outcome.faultReason};
    }
    x86::RunOptions options;
    // The test is for presence, not value: an empty budget leaves the default in the options,
    // while a budget of 0 is still copied.
    if (watch.instructionBudget)
        options.instructionBudget = *watch.instructionBudget;
    // Another fixed part may keep its stack elsewhere.
    if (!image.matchesEmbeddedFixedPart)
        options.stackArea.reset();
    options.readerEndsRun = watch.readerEndsRun;
    options.endRequestFlag = watch.endRequestFlag;
    x86::RunResult result = x86::runExecutable(machine, image.fileBytes, options);
    return ViewerEnding{result.end, result.faultReason};
}

}  // namespace lectern::common

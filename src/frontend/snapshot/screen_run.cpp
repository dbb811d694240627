// The snapshot run.

#include "frontend/snapshot/screen_run.h"

#include <chrono>
#include <memory>
#include <string>

#include "frontend/common/viewer_machine.h"
#include "frontend/common/viewer_session.h"

namespace lectern::snapshot {
namespace {

std::vector<pc::ScriptedKey> scriptOf(const std::vector<Keystroke>& keys) {
    std::vector<pc::ScriptedKey> script;
    for (const Keystroke& keystroke : keys)
        script.push_back(pc::ScriptedKey{keystroke, 0});
    return script;
}

CapturedScreen screenOf(const pc::Machine& machine, common::Display display) {
    CapturedScreen screen;
    screen.display = display;
    for (unsigned row = 0; row < screenRows; ++row)
        for (unsigned column = 0; column < screenColumns; ++column)
            screen.at(row, column) = Cell{machine.cellCharacter(static_cast<int>(row), static_cast<int>(column)),
                                          machine.cellAttribute(static_cast<int>(row), static_cast<int>(column))};
    screen.cursorRow = machine.cursor().row;
    screen.cursorColumn = machine.cursor().column;
    return screen;
}

}  // namespace

Result<CapturedScreen> captureScreen(const ImageFile& image, const std::vector<Keystroke>& keys,
                                     common::Display display, std::chrono::milliseconds timeLimit) {
    std::unique_ptr<pc::Machine> machine = TRY(common::openViewerMachine(display, common::ServiceCalls::limited));
    machine->setKeys(scriptOf(keys));
    // Code that is not this lectern's may loop without a service call: the clock ends it too.
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    bool timedOut = false;
    common::EmulatedRunWatch watch;
    watch.readerEndsRun = [&] { return timedOut = std::chrono::steady_clock::now() >= deadline; };
    common::ViewerEnding ending =
        common::runViewer(*machine, image, common::runnerFor(image, common::Runner::native), watch);
    if (timedOut)
        return Error{"the viewer failed: the program ran for longer than " +
                     std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeLimit).count()) +
                     " s without waiting for a key; --time-limit gives it longer"};
    if (ending.end == pc::RunEnd::fault)
        return Error{"the viewer failed: " + ending.faultReason};
    return screenOf(*machine, display);
}

}  // namespace lectern::snapshot

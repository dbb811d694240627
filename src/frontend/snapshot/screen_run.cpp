// The snapshot run.

#include "frontend/snapshot/screen_run.h"

#include <memory>

#include "frontend/terminal/show_session.h"
#include "platform/native/run.h"
#include "platform/x86/runner.h"

namespace lectern::snapshot {
namespace {

const std::vector<std::string> dosEnvironment = {pc::defaultInterpreter};

std::vector<pc::ScriptedKey> scriptOf(const std::vector<Keystroke>& keys) {
    std::vector<pc::ScriptedKey> script;
    for (const Keystroke& keystroke : keys)
        script.push_back(pc::ScriptedKey{keystroke, 0});
    return script;
}

pc::RunEnd run(pc::Machine& machine, const ImageFile& image, std::string& faultReason) {
    if (terminal::runnerFor(image, terminal::Runner::native) == terminal::Runner::native) {
        pc::RunOutcome outcome = pc::runNative(machine, image.fileBytes);
        faultReason = outcome.faultReason;
        return outcome.end;
    }
    x86::RunOptions options;
    // Another fixed part may keep its stack elsewhere.
    options.stackArea.reset();
    x86::RunResult result = x86::runExecutable(machine, image.fileBytes, options);
    faultReason = result.faultReason;
    return result.end;
}

CapturedScreen screenOf(const pc::Machine& machine, terminal::Display display) {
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
                                     terminal::Display display) {
    auto machine = std::make_unique<pc::Machine>();
    machine->setTraceMode(pc::TraceMode::off);
    if (display == terminal::Display::monochrome)
        machine->setVideoMode(pc::monochromeTextMode);
    pc::Status environment = machine->setEnvironment(dosEnvironment);
    if (!environment)
        return Error{environment.message()};
    machine->setKeys(scriptOf(keys));
    std::string faultReason;
    pc::RunEnd end = run(*machine, image, faultReason);
    if (end == pc::RunEnd::fault)
        return Error{"the viewer failed: " + faultReason};
    return screenOf(*machine, display);
}

}  // namespace lectern::snapshot

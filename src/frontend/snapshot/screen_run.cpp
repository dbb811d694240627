// The snapshot run.

#include "frontend/snapshot/screen_run.h"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "frontend/common/command_wait.h"
#include "frontend/common/found_text.h"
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

// The key script, with the search watch told of each key the viewer takes. Each time the viewer
// waits for a command key it keeps what the search since the last wait found, until the next key
// is taken: when the script is spent at that wait, the picture carries the mark.
class WatchedScript : public pc::InputSource {
public:
    WatchedScript(pc::Machine& machine, const ImageFile& image) : machine_(machine), watch_(image) {}

    pc::KeyPoll checkKey() override { return machine_.script().checkKey(); }

    pc::KeyPoll readKey() override {
        const bool commandKey = common::waitsForCommandKey(machine_);
        if (commandKey)
            outcome_ = watch_.commandAwaited(machine_.programMemory().data(), machine_.videoMemory().data());
        pc::KeyPoll poll = machine_.script().readKey();
        if (poll.state == pc::KeyState::available) {
            outcome_.reset();
            commandKey ? watch_.commandKeyTaken(poll.keystroke) : watch_.keyTaken(poll.keystroke);
        }
        return poll;
    }

    std::optional<uint32_t> readTickCount() override { return machine_.script().readTickCount(); }

    // What the last search found, while no key has been taken since.
    const std::optional<common::SearchOutcome>& outcome() const { return outcome_; }

private:
    pc::Machine& machine_;
    common::SearchWatch watch_;
    std::optional<common::SearchOutcome> outcome_;
};

CapturedScreen screenOf(const pc::Machine& machine, common::Display display,
                        const std::optional<common::SearchOutcome>& outcome) {
    std::array<uint8_t, pc::screenCells * 2> cells{};
    for (int index = 0; index < pc::screenCells; ++index) {
        cells[static_cast<size_t>(index) * 2] =
            machine.cellCharacter(index / pc::screenColumns, index % pc::screenColumns);
        cells[static_cast<size_t>(index) * 2 + 1] =
            machine.cellAttribute(index / pc::screenColumns, index % pc::screenColumns);
    }
    if (outcome && !outcome->found)
        common::putPromptNotice(cells.data(), common::notFoundNotice);
    CapturedScreen screen;
    screen.display = display;
    for (size_t index = 0; index < screen.cells.size(); ++index)
        screen.cells[index] = Cell{cells[index * 2], cells[index * 2 + 1]};
    if (outcome)
        for (int cell : outcome->markedCells)
            screen.cells[static_cast<size_t>(cell)].marked = true;
    screen.cursorRow = machine.cursor().row;
    screen.cursorColumn = machine.cursor().column;
    return screen;
}

}  // namespace

Result<CapturedScreen> captureScreen(const ImageFile& image, const std::vector<Keystroke>& keys,
                                     common::Display display, std::chrono::milliseconds timeLimit) {
    std::unique_ptr<pc::Machine> machine = TRY(common::openViewerMachine(display, common::ServiceCalls::limited));
    machine->setKeys(scriptOf(keys));
    // The record's layout, where the watch reads the search, is known only for the fixed part this
    // build embeds: only then is found text marked.
    std::optional<WatchedScript> watchedScript;
    if (image.matchesEmbeddedFixedPart) {
        watchedScript.emplace(*machine, image);
        machine->setInputSource(&*watchedScript);
    }
    // Code that is not this lectern's may loop without a service call: the clock ends it too.
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    bool timedOut = false;
    common::EmulatedRunWatch watch;
    watch.readerEndsRun = [&] { return timedOut = std::chrono::steady_clock::now() >= deadline; };
    common::ViewerEnding ending =
        common::runViewer(*machine, image, common::runnerFor(image, common::Runner::native), watch);
    machine->setInputSource(nullptr);
    if (timedOut)
        return Error{"the viewer failed: the program ran for longer than " +
                     std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeLimit).count()) +
                     " s without waiting for a key; --time-limit gives it longer"};
    if (ending.end == pc::RunEnd::fault)
        return Error{"the viewer failed: " + ending.faultReason};
    CapturedScreen screen = screenOf(*machine, display, watchedScript ? watchedScript->outcome() : std::nullopt);
    screen.codePage = image.codePage();
    return screen;
}

}  // namespace lectern::snapshot

// Fuzz target: the native core on any document with any stored settings and key script, on the
// emulated PC with virtual files and EXEC recorded. Besides the sanitizers' own checks, every run
// must end when its key script does (or by the viewer's own exit), never by a fault; the viewer must
// write nothing in its segment outside the record, nor in the environment; and between two looks
// at the keyboard it must stop any chain of redirections that comes back to a state it was in, as
// the cycle check promises, so that a viewer that loops without reading a key fails here.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>

#include "fuzz_input.h"
#include "image/builder.h"
#include "image/layout.h"
#include "platform/native/run.h"
#include "platform/pc/program_loader.h"

namespace {

using namespace lectern;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "native core fuzzer: %s\n", what.c_str());
    std::abort();
}

void require(bool holds, const std::string& what) {
    if (!holds)
        fail(what);
}

// The service calls one drawing pass can make: the window's 23 rows of 80 cells, each a cursor call
// and a write or (direct) up to three status port reads, the header and the footer alike, and for
// every document byte at most a share of a bar that a command in it redraws ("~/H{}" is 5 bytes for
// 80 cells). A tick wait of the slowest auto-scroll, 256 ticks of 16 polls, may come on top.
uint64_t callsPerStep(size_t documentLength) {
    const uint64_t callsPerPass = 25 * 80 * 4 + 50 * static_cast<uint64_t>(documentLength);
    const uint64_t tickWait = 256 * pc::pollsPerTick + 16;
    return callsPerPass + tickWait;
}

// Watches the viewer between two looks at the keyboard. Each redirection a chain makes is followed
// by a step of the drawing before the next one can be made: a window clear (a pass) or a scroll (a
// one-line move). What follows a step is decided by the state the viewer is in at it: the view, the
// requests and modes, the search text, and the kind of step. So a chain that has made R different
// redirections has passed R different states at its steps, and the cycle check stops a chain whose
// redirections come back to one within 3 R + 1 of them; a stopped chain may be taken up once for a
// jump request, and the stored search starts one more chain before the first key. With two steps at
// most for each redirection, the steps between two looks at the keyboard stay within
// 2 * 2 * (2 * (3 D + 1) + 2) for D different states seen (and a step or two of quitting or running
// a command), however long the chain. A viewer that
// loops passes the same few states over and over, and fails as soon as the steps outrun them.
// Between two steps (or looks at the keyboard) comes at most one pass and a tick wait.
class StepWatch {
public:
    explicit StepWatch(size_t documentLength) : callsPerStep_(callsPerStep(documentLength)) {}

    void operator()(pc::Machine& machine, pc::CallKind kind) {
        checkCallsSinceLastStep(machine);
        if (kind == pc::CallKind::keyboard) {
            states_.clear();
            steps_ = 0;
            return;
        }
        states_.insert(stateAtStep(machine, kind));
        ++steps_;
        if (steps_ > mostSteps(states_.size()))
            fail("the viewer made " + std::to_string(steps_) + " drawing steps without a look at the keyboard, in " +
                 std::to_string(states_.size()) + " different states: it loops");
    }

    // Also at the end of a run, cut short or not: nothing may run on without a step.
    void checkCallsSinceLastStep(const pc::Machine& machine) {
        uint64_t calls = machine.callCounts().calls;
        if (calls - callsAtLastStep_ > callsPerStep_ + 1)
            fail("the viewer made " + std::to_string(calls - callsAtLastStep_) +
                 " service calls without a drawing step or a look at the keyboard");
        callsAtLastStep_ = calls;
    }

private:
    // Two states more than seen: the step right after a key comes from its handler, whose path after
    // the step may differ from a chain's in the same state, and so may a stopped pass's.
    static uint64_t mostSteps(uint64_t states) { return 4 * (2 * (3 * (states + 2) + 1) + 2) + 2; }

    // The record's bytes that decide what the viewer does next, and the kind of step, as a 64-bit
    // FNV-1a hash: two states that met in it would only make the bound tighter, by one state.
    static uint64_t stateAtStep(pc::Machine& machine, pc::CallKind kind) {
        const uint8_t* record = machine.programMemory().data() + imageDataOffset;  // the segment from the PSP
        uint64_t hash = 0xCBF29CE484222325u ^ static_cast<uint64_t>(kind);
        auto add = [&](size_t offset, size_t size) {
            for (size_t index = 0; index < size; ++index)
                hash = (hash ^ record[offset + index]) * 0x100000001B3u;
        };
        add(offsetof(ImageData, topLine), 2 * sizeof(int16_t));
        add(offsetof(ImageData, flags) + offsetof(ViewerFlags, pendingMotion),
            sizeof(ViewerFlags) - offsetof(ViewerFlags, pendingMotion));
        add(offsetof(ImageData, autoScrollDirection), 1);
        add(offsetof(ImageData, searchField), sizeof(ImageData::searchField));
        return hash;
    }

    uint64_t callsPerStep_;
    uint64_t callsAtLastStep_ = 0;
    uint64_t steps_ = 0;
    std::unordered_set<uint64_t> states_;
};

// Keys that each set off a long chain make for long runs; one is cut short here, which is no
// failure once the watch has found every step in time.
constexpr uint64_t longestRun = 1'000'000;
const std::string longestRunReason = "the program made more than " + std::to_string(longestRun) + " service calls";

// Compared a range at a time: a loop over the segment's bytes, instrumented for coverage, would
// take a good part of every run.
void checkUntouched(size_t from, size_t to, const uint8_t* after, const uint8_t* before) {
    if (std::equal(after + from, after + to, before + from))
        return;
    size_t offset = static_cast<size_t>(std::mismatch(after + from, after + to, before + from).first - after);
    char where[64];
    std::snprintf(where, sizeof where, "the viewer wrote at %04zXh, outside its record", offset);
    fail(where);
}

void checkUntouched(pc::Machine& machine, pc::Machine& loaded) {
    const uint8_t* after = machine.programMemory().data();
    const uint8_t* before = loaded.programMemory().data();
    checkUntouched(0, imageDataOffset, after, before);
    // The extended layout's go-to-line field lies in its chunk directory, behind the fixed part.
    const uint16_t lineTable = static_cast<uint16_t>(before[LECTERN_IMAGE_OFFSET(lineTable)] |
                                                     before[LECTERN_IMAGE_OFFSET(lineTable) + 1] << 8);
    if (lineTable == chunkedLineTableMark) {
        const size_t field = static_cast<size_t>(before[LECTERN_IMAGE_OFFSET(documentLength)] |
                                                 before[LECTERN_IMAGE_OFFSET(documentLength) + 1] << 8) +
                             offsetof(ChunkDirectory, lineNumberField);
        checkUntouched(imageDataEnd, field, after, before);
        checkUntouched(field + sizeof(ChunkDirectory::lineNumberField), pc::programMemorySize, after, before);
    } else {
        checkUntouched(imageDataEnd, pc::programMemorySize, after, before);
    }
    require(machine.environmentMemory() == loaded.environmentMemory(), "the viewer wrote into its environment");
}

std::unique_ptr<pc::Machine> prepareMachine(const fuzz::ViewerInput& input) {
    auto machine = std::make_unique<pc::Machine>();
    machine->setTraceMode(pc::TraceMode::counts);  // the lines would cost many times the run
    machine->setVideoMode(input.videoMode);
    if (!machine->setEnvironment(input.environment))
        fail("the environment does not fit");
    return machine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzReader reader(data, size);
    fuzz::ViewerInput input = fuzz::readViewerInput(reader);
    BuildOptions options;
    options.title = "FUZZ";
    options.settings = input.settings;
    Result<BuiltImage, BuildError> built = buildImage(input.document, options);
    if (built.isError())
        return 0;  // no image holds it: that is the builder's fuzz target's business
    const std::vector<uint8_t>& executable = built.value().fileBytes;

    std::unique_ptr<pc::Machine> machine = prepareMachine(input);
    machine->setKeys(input.keys);
    machine->setServiceCallLimit(longestRun);
    StepWatch watch(built.value().documentLength);
    machine->onKeyboardOrScroll = [&watch](pc::Machine& running, pc::CallKind kind) { watch(running, kind); };
    pc::RunOutcome outcome = pc::runNative(*machine, executable);
    watch.checkCallsSinceLastStep(*machine);

    if (outcome.end == pc::RunEnd::fault && outcome.faultReason == longestRunReason)
        return 0;  // cut short, but every step so far came in time: it was on its way to the end
    require(outcome.end != pc::RunEnd::fault, "the run ended in a fault: " + outcome.faultReason);
    require(outcome.end != pc::RunEnd::running, "the run did not end");
    if (outcome.end == pc::RunEnd::keysSpent)
        require(machine->script().spent(), "the run ended before its key script");
    if (outcome.end == pc::RunEnd::exited)
        require(outcome.exitCode == 0, "the viewer exited with a code other than 0");

    std::unique_ptr<pc::Machine> loaded = prepareMachine(input);
    Result<pc::LoadedProgram> load = pc::loadExecutable(*loaded, executable);
    require(!load.isError(), "the executable does not load twice alike");
    checkUntouched(*machine, *loaded);
    return 0;
}

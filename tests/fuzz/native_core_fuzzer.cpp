// Fuzz target: the native core on any document with any stored settings and key script, on the
// emulated PC with virtual files and EXEC recorded. Besides the sanitizers' own checks, every run
// must end when its key script does (or by the viewer's own exit), never by a fault; the viewer must
// write nothing in its segment outside the record, nor in the environment; and between two looks
// at the keyboard it must draw the window no more often than the cycle check of redirections allows.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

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

// The longest chain of redirections the cycle check lets run between two looks at the keyboard. A
// chain stops at its first repeat, which the check finds within three times the number of states
// the chain can pass through; a chain that does not repeat ends sooner. A state is a topLine (0 to
// lineCount), a columnOffset (the stored one, 0, or that of a bookmark marker), one of five stages,
// and the requests and modes that commands set (pendingMotion: stored, 0, 1, FFh or FEh; textHidden:
// stored, 0 or FFh; pendingBookmark: stored, 0 or a digit; quitRequested: 0, or set in the line of
// the last redirection). The bound is loose: long chains meet the run's call limit below first.
uint64_t longestChain(const std::vector<uint8_t>& document, uint16_t lineCount) {
    uint64_t markers = 0;
    for (size_t index = 0; index + 1 < document.size(); ++index)
        markers += document[index] == '~' && document[index + 1] == '#';
    const uint64_t requests = 5 * 3 * 12 * 2;
    return 3 * (uint64_t{lineCount} + 1) * (markers + 2) * 5 * requests;
}

// The service calls one drawing pass can make: the window's 23 rows of 80 cells, each a cursor call
// and a write or (direct) up to three status port reads, the header and the footer alike, and for
// every document byte at most a share of a bar that a command in it redraws ("~/H{}" is 5 bytes for
// 80 cells). A key's handling makes at most the pass it asked for and one per redirection, and a
// tick wait of the slowest auto-scroll, 256 ticks of 16 polls, comes on top.
uint64_t callsBetweenKeyboardCalls(uint64_t chain, size_t documentLength) {
    const uint64_t callsPerPass = 25 * 80 * 4 + 50 * static_cast<uint64_t>(documentLength);
    const uint64_t tickWait = 256 * pc::pollsPerTick + 16;
    return (chain + 3) * callsPerPass + tickWait;
}

// Keys that each set off a long chain make for long runs; one is cut short here, which is no
// failure, since the bound above already holds for every key it read.
constexpr uint64_t longestRun = 1'000'000;
const std::string longestRunReason = "the program made more than " + std::to_string(longestRun) + " service calls";

// Each redirection costs a pass, and each pass starts with a window clear; a chain stops where it
// ends or repeats.
void checkRedrawsBetweenKeyboardCalls(const pc::CallCounts& counts, uint64_t chain) {
    if (counts.mostClearsWithoutKeyboard > chain + 2)
        fail("the window was drawn " + std::to_string(counts.mostClearsWithoutKeyboard) +
             " times without a look at the keyboard");
}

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
    checkUntouched(imageDataEnd, pc::programMemorySize, after, before);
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
    const uint64_t chain = longestChain(input.document, built.value().lineCount);
    machine->setCallsWithoutKeyboardLimit(callsBetweenKeyboardCalls(chain, built.value().documentLength));
    pc::RunOutcome outcome = pc::runNative(*machine, executable);

    if (outcome.end == pc::RunEnd::fault && outcome.faultReason == longestRunReason)
        return 0;  // cut short, but every key so far was read in time: it was on its way to the end
    require(outcome.end != pc::RunEnd::fault, "the run ended in a fault: " + outcome.faultReason);
    require(outcome.end != pc::RunEnd::running, "the run did not end");
    if (outcome.end == pc::RunEnd::keysSpent)
        require(machine->script().spent(), "the run ended before its key script");
    if (outcome.end == pc::RunEnd::exited)
        require(outcome.exitCode == 0, "the viewer exited with a code other than 0");
    checkRedrawsBetweenKeyboardCalls(machine->callCounts(), chain);

    std::unique_ptr<pc::Machine> loaded = prepareMachine(input);
    pc::LoadResult load = pc::loadExecutable(*loaded, executable);
    require(load.ok(), "the executable does not load twice alike");
    checkUntouched(*machine, *loaded);
    return 0;
}

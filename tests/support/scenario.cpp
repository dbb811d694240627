// Running a scenario on both targets and comparing them.

#include "support/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/native/run.h"
#include "platform/x86/runner.h"

namespace lectern::testing {
namespace {

// Runs one scenario natively and, if asked, under the x86 runner, and reports each difference as a
// test failure. Both targets get the same executable bytes but a machine of their own, prepared
// alike from the scenario, so whatever differs afterwards comes from the run. The comparison
// covers trace, end, output, files, screens, the record in program memory and the EXEC calls.
// Setup problems are reported with ADD_FAILURE, which also works in functions that return a value.
std::unique_ptr<pc::Machine> prepareMachine(const Scenario& scenario) {
    auto machine = std::make_unique<pc::Machine>();
    machine->setVideoMode(scenario.videoMode);
    machine->setRetraceTiming(scenario.retrace);
    if (Result<Nothing> fitted = machine->setEnvironment(scenario.environment); !fitted)
        ADD_FAILURE() << "the scenario's environment does not fit: " << fitted.error().fault;
    machine->setKeys(scenario.keys.keys(), scenario.keys.endTick());
    if (scenario.prepareFiles)
        scenario.prepareFiles(machine->virtualFiles());
    if (scenario.onExec)
        machine->onExec = scenario.onExec;
    return machine;
}

std::vector<uint8_t> buildExecutable(const Scenario& scenario) {
    std::vector<uint8_t> document(scenario.document.begin(), scenario.document.end());
    BuildOptions options = scenario.options;
    if (options.title.empty())
        options.title = "SCENARIO";
    auto built = buildImage(document, options);
    if (built.isError()) {
        ADD_FAILURE() << "the scenario's document does not build: " << built.error().fault;
        // The empty result tells runScenario to stop before running anything.
        return {};
    }
    std::vector<uint8_t> executable = built.value().fileBytes;
    if (scenario.patchRecord) {
        constexpr size_t headerSize = 0x40;
        // The record is changed in place inside the file bytes, so both targets load the patched
        // values. The header precedes the image in the file, and imageDataOffset counts from the
        // program segment, hence the correction by imageOrigin.
        auto* record = reinterpret_cast<ImageData*>(executable.data() + headerSize + imageDataOffset - imageOrigin);
        scenario.patchRecord(*record);
    }
    return executable;
}

// The first place two traces part, with a few calls of context.
std::string traceDifference(const std::vector<std::string>& native, const std::vector<std::string>& emulated) {
    // Finds the length of the common beginning. If one trace is just the start of the other, this
    // is the shorter one's length.
    size_t index = 0;
    while (index < native.size() && index < emulated.size() && native[index] == emulated[index])
        ++index;
    std::ostringstream out;
    out << "traces part at call " << index << " (native " << native.size() << " calls, x86 " << emulated.size()
        << ")\n";
    // Shows up to three calls before the split and three from it on: a split at 10 prints 7 to 12,
    // one at 2 prints 0 to 4. The test keeps the unsigned index from wrapping below 0.
    size_t from = index > 3 ? index - 3 : 0;
    for (size_t at = from; at < index + 3; ++at) {
        out << "  " << at << ": native " << (at < native.size() ? native[at] : "(none)") << " | x86 "
            << (at < emulated.size() ? emulated[at] : "(none)") << "\n";
    }
    return out.str();
}

// The record without the stack area and the saved stack words, which only the DOS code uses.
std::vector<uint8_t> comparableRecord(pc::Machine& machine) {
    // Works on a copy, so blanking the fields leaves the machine's memory as the run left it.
    const uint8_t* start = machine.programMemory().data() + imageDataOffset;
    std::vector<uint8_t> bytes(start, start + sizeof(ImageData));
    auto blank = [&bytes](size_t from, size_t size) {
        std::fill(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + size), 0);
    };
    blank(offsetof(ImageData, stackArea), sizeof(ImageData::stackArea));
    // Clears both saved words in one stretch, which requires savedStackPointer to follow
    // savedStackSegment directly in ImageData.
    blank(offsetof(ImageData, savedStackSegment),
          sizeof(ImageData::savedStackSegment) + sizeof(ImageData::savedStackPointer));
    return bytes;
}

void expectSameRecords(pc::Machine& native, pc::Machine& emulated) {
    std::vector<uint8_t> left = comparableRecord(native);
    std::vector<uint8_t> right = comparableRecord(emulated);
    for (size_t index = 0; index < left.size(); ++index) {
        if (left[index] != right[index]) {
            // Reports only the first difference, as an offset in the program segment. The casts to
            // int make the bytes print as numbers and not as characters.
            ADD_FAILURE() << "records differ at offset " << std::hex << (imageDataOffset + index) << ": native "
                          << int(left[index]) << ", x86 " << int(right[index]);
            return;
        }
    }
}

void expectSameScreens(const pc::Machine& native, const pc::Machine& emulated) {
    for (int row = 0; row < pc::screenRows; ++row) {
        EXPECT_EQ(native.screenRow(row), emulated.screenRow(row)) << "screen row " << row;
        EXPECT_EQ(native.attributeRow(row), emulated.attributeRow(row)) << "attribute row " << row;
    }
}

void expectSameExecs(const pc::Machine& native, const pc::Machine& emulated) {
    // The fatal check leaves this function when the counts differ, so the loop can index both
    // lists by the native count.
    ASSERT_EQ(native.execs().size(), emulated.execs().size()) << "EXEC calls";
    for (size_t index = 0; index < native.execs().size(); ++index) {
        EXPECT_EQ(native.execs()[index].programPath, emulated.execs()[index].programPath);
        EXPECT_EQ(native.execs()[index].commandTail, emulated.execs()[index].commandTail);
        EXPECT_EQ(native.execs()[index].parameterBlock, emulated.execs()[index].parameterBlock);
    }
}

// Does nothing unless the environment variable names a file. Lines are appended, so the results of
// many tests, also from separate processes, collect in one report: the lowest stack pointer in
// hexadecimal, then suite and test name.
void reportStackUse(uint16_t lowestStackPointer) {
    const char* reportPath = std::getenv("LECTERN_STACK_REPORT");
    if (!reportPath)
        return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::ofstream report(reportPath, std::ios::app);
    report << std::hex << std::uppercase << lowestStackPointer << std::dec << " "
           << (test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("(no test)")) << "\n";
}

}  // namespace

// Refers directly to the native machine's memory, so the reference is good only as long as that
// machine exists.
const ImageData& ScenarioRun::record() const {
    return *reinterpret_cast<const ImageData*>(native->programMemory().data() + imageDataOffset);
}

ScenarioRun runScenario(const Scenario& scenario) {
    ScenarioRun run;
    run.executable = buildExecutable(scenario);
    // The native machine is made before the build result is checked, so the caller gets one even
    // when the document did not build. The emulated machine stays unset on both early returns.
    run.native = prepareMachine(scenario);
    if (run.executable.empty())
        return run;
    pc::runNative(*run.native, run.executable);
    EXPECT_NE(run.native->runEnd(), pc::RunEnd::fault) << "native run: " << run.native->faultReason();
    // A native run that faulted has failed already; one stuck in a loop would take the x86 runner
    // minutes to reach the same end.
    if (!scenario.compareTargets || run.native->runEnd() == pc::RunEnd::fault)
        return run;

    // Preparing again calls prepareFiles a second time, so that hook has to produce the same files
    // on each call.
    run.emulated = prepareMachine(scenario);
    x86::RunResult emulatedResult = x86::runExecutable(*run.emulated, run.executable);
    run.lowestStackPointer = emulatedResult.lowestStackPointer;
    run.instructionsAtTraceLine = std::move(emulatedResult.instructionsAtTraceLine);
    // Comes before the comparisons, so the stack use is reported even for a run that differs.
    reportStackUse(run.lowestStackPointer);
    EXPECT_NE(run.emulated->runEnd(), pc::RunEnd::fault) << "x86 run: " << run.emulated->faultReason();

    pc::Machine& native = *run.native;
    pc::Machine& emulated = *run.emulated;
    // Compared as a plain condition so that a failure prints the place where the traces part and
    // not both traces in full. The text is built only on failure.
    EXPECT_TRUE(native.trace() == emulated.trace()) << traceDifference(native.trace(), emulated.trace());
    EXPECT_EQ(native.runEnd(), emulated.runEnd());
    EXPECT_EQ(native.exitCode(), emulated.exitCode());
    EXPECT_EQ(native.standardOutput(), emulated.standardOutput());
    EXPECT_EQ(native.virtualFiles().files, emulated.virtualFiles().files);
    EXPECT_EQ(native.virtualFiles().devices, emulated.virtualFiles().devices);
    expectSameScreens(native, emulated);
    expectSameRecords(native, emulated);
    expectSameExecs(native, emulated);
    return run;
}

}  // namespace lectern::testing

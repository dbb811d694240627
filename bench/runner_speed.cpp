// How fast the x86 runner executes the real fixed part, beside the native core running the same keys
// on the same document: milliseconds of processor time per key for PgDn, Down and End (End and Home
// by turns, so that every End moves), with BIOS and direct video output, the ratio of the two, and
// the runner's instructions per second. A run by instruction is shown for PgDn too. Both sides keep
// no trace lines, as `lectern show` runs them. (What each key costs in instructions is viewer_bench's
// figure.) Run by runner_speed.sh: runner_speed [keys a run] [cases
// whose name holds this].

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "key_costs.h"
#include "platform/native/run.h"

namespace lectern::bench {
namespace {

using x86::Granularity;

constexpr Keystroke pageDown{0x00, 0x51};
constexpr Keystroke down{0x00, 0x50};
constexpr Keystroke end{0x00, 0x4F};
constexpr Keystroke home{0x00, 0x47};
constexpr Keystroke escape{0x1B, 0x01};

// The native core is so much faster that one run is too short to time well: it runs this many
// times and the mean is taken.
constexpr int nativeRepeats = 20;

enum class VideoOutput { bios, direct };

struct KeyCase {
    const char* name;
    Keystroke key;
    std::optional<Keystroke> between;  // pressed after each key, and counted as a key too
};

struct Timing {
    double secondsPerKey = 0;
    uint64_t instructions = 0;
    double seconds = 0;
    std::string failure;
};

std::vector<pc::ScriptedKey> keyScript(const KeyCase& keyCase, int presses) {
    std::vector<pc::ScriptedKey> keys;
    for (int press = 0; press < presses; ++press) {
        const Keystroke& key = keyCase.between && press % 2 == 1 ? *keyCase.between : keyCase.key;
        keys.push_back(pc::ScriptedKey{key, 0});
    }
    keys.push_back(pc::ScriptedKey{escape, 0});
    return keys;
}

double processorSeconds(std::clock_t since) { return static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC; }

// Processor time, not wall time: the figures stay put on a machine that is busy with other work.
Timing timeNative(const std::vector<uint8_t>& executable, const std::vector<pc::ScriptedKey>& keys, int presses) {
    Timing timing;
    double total = 0;
    for (int repeat = 0; repeat < nativeRepeats; ++repeat) {
        pc::Machine machine;
        machine.setTraceMode(pc::TraceMode::off);
        machine.setKeys(keys);
        std::clock_t start = std::clock();
        pc::RunOutcome outcome = pc::runNative(machine, executable);
        total += processorSeconds(start);
        if (outcome.end != pc::RunEnd::exited) {
            timing.failure = "the native run did not exit: " + outcome.faultReason;
            return timing;
        }
    }
    timing.seconds = total / nativeRepeats;
    timing.secondsPerKey = timing.seconds / presses;
    return timing;
}

Timing timeRunner(const std::vector<uint8_t>& executable, const std::vector<pc::ScriptedKey>& keys, int presses,
                  Granularity granularity) {
    Timing timing;
    pc::Machine machine;
    machine.setTraceMode(pc::TraceMode::off);
    machine.setKeys(keys);
    x86::RunOptions options;
    options.granularity = granularity;
    std::clock_t start = std::clock();
    x86::RunResult result = x86::runExecutable(machine, executable, options);
    timing.seconds = processorSeconds(start);
    if (result.end != pc::RunEnd::exited) {
        timing.failure = "the x86 run did not exit: " + result.faultReason;
        return timing;
    }
    timing.instructions = result.instructions;
    timing.secondsPerKey = timing.seconds / presses;
    return timing;
}

std::string runName(const std::string& caseName, Granularity granularity) {
    return caseName + (granularity == Granularity::blocks ? ", by block" : ", by instruction");
}

void measure(const KeyCase& keyCase, VideoOutput output, int presses, bool alsoByInstruction, const char* only) {
    const char* outputName = output == VideoOutput::direct ? "direct" : "BIOS";
    std::string caseName = std::string(keyCase.name) + ", " + outputName;
    std::vector<Granularity> granularities;
    for (Granularity granularity : {Granularity::blocks, Granularity::instructions}) {
        bool asked = granularity == Granularity::blocks || alsoByInstruction;
        if (asked && (!only || runName(caseName, granularity).find(only) != std::string::npos))
            granularities.push_back(granularity);
    }
    if (granularities.empty())
        return;
    std::string failure;
    std::vector<uint8_t> executable = benchmarkExecutable(fullLines(300), output == VideoOutput::direct, failure);
    if (executable.empty()) {
        std::printf("%s, %s: the viewer was not built: %s\n", keyCase.name, outputName, failure.c_str());
        return;
    }
    std::vector<pc::ScriptedKey> keys = keyScript(keyCase, presses);
    Timing native = timeNative(executable, keys, presses);
    for (Granularity granularity : granularities) {
        std::string name = runName(caseName, granularity);
        Timing runner = timeRunner(executable, keys, presses, granularity);
        if (!native.failure.empty() || !runner.failure.empty()) {
            std::printf("%-36s %s%s\n", name.c_str(), native.failure.c_str(), runner.failure.c_str());
            continue;
        }
        std::printf("%-36s %8.3f %8.3f %7.0fx %7.1f\n", name.c_str(), native.secondsPerKey * 1000.0,
                    runner.secondsPerKey * 1000.0, runner.secondsPerKey / native.secondsPerKey,
                    static_cast<double>(runner.instructions) / runner.seconds / 1e6);
    }
}

}  // namespace
}  // namespace lectern::bench

int main(int argumentCount, char** arguments) {
    using namespace lectern::bench;
    int presses = argumentCount > 1 ? std::atoi(arguments[1]) : 50;
    // A second argument picks the cases whose name holds it, such as "PgDn, BIOS, by block", to profile one.
    const char* only = argumentCount > 2 ? arguments[2] : nullptr;
    if (presses < 1)
        presses = 1;
    std::printf(
        "x86 runner beside the native core, %d keys a run; each run's time includes loading and the\n"
        "first drawing\n",
        presses);
    std::printf("%-36s %8s %8s %8s %7s\n", "", "native", "x86", "", "x86");
    std::printf("%-36s %8s %8s %8s %7s\n", "key, output", "ms/key", "ms/key", "ratio", "M ins/s");
    const KeyCase pageDownCase{"PgDn", pageDown, std::nullopt};
    const KeyCase downCase{"Down", down, std::nullopt};
    const KeyCase endCase{"End (Home between)", end, home};
    for (VideoOutput output : {VideoOutput::bios, VideoOutput::direct}) {
        measure(pageDownCase, output, presses, true, only);
        measure(downCase, output, presses, false, only);
        measure(endCase, output, presses, false, only);
    }
    return 0;
}

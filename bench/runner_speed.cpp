// How fast the x86 runner executes the real fixed part: instructions per second of processor time
// and milliseconds per key, for a PgDn and a Down, with BIOS and direct video output, by block and by
// instruction. (What each key costs in instructions is viewer_bench's figure.) Run by
// runner_speed.sh: runner_speed [keys a run].

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "key_costs.h"

namespace lectern::bench {
namespace {

using x86::Granularity;

constexpr Keystroke pageDown{0x00, 0x51};
constexpr Keystroke down{0x00, 0x50};
constexpr Keystroke escape{0x1B, 0x01};

enum class VideoOutput { bios, direct };

void measure(const char* name, VideoOutput output, Granularity granularity, Keystroke key, int presses) {
    std::string failure;
    std::vector<uint8_t> executable = benchmarkExecutable(fullLines(300), output == VideoOutput::direct, failure);
    if (executable.empty()) {
        std::printf("%s: the viewer was not built: %s\n", name, failure.c_str());
        return;
    }
    pc::Machine machine;
    std::vector<pc::ScriptedKey> keys(static_cast<size_t>(presses), pc::ScriptedKey{key, 0});
    keys.push_back(pc::ScriptedKey{escape, 0});
    machine.setKeys(keys);
    x86::RunOptions options;
    options.granularity = granularity;

    // Processor time, not wall time: the figures stay put on a machine that is busy with other work.
    std::clock_t start = std::clock();
    x86::RunResult result = x86::runExecutable(machine, executable, options);
    double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (result.end != pc::RunEnd::exited) {
        std::printf("%s: the run did not exit: %s\n", name, result.faultReason.c_str());
        return;
    }
    double rate = static_cast<double>(result.instructions) / seconds;
    std::printf("%-34s %6.1f M instructions/s  %7.3f ms/key\n", name, rate / 1e6, seconds * 1000.0 / presses);
}

}  // namespace
}  // namespace lectern::bench

int main(int argumentCount, char** arguments) {
    using namespace lectern::bench;
    int presses = argumentCount > 1 ? std::atoi(arguments[1]) : 50;
    std::printf("x86 runner speed, %d keys a run; each run's time includes loading and the first drawing\n", presses);
    measure("PgDn, BIOS, by block", VideoOutput::bios, Granularity::blocks, pageDown, presses);
    measure("PgDn, BIOS, by instruction", VideoOutput::bios, Granularity::instructions, pageDown, presses);
    measure("PgDn, direct, by block", VideoOutput::direct, Granularity::blocks, pageDown, presses);
    measure("PgDn, direct, by instruction", VideoOutput::direct, Granularity::instructions, pageDown, presses);
    measure("Down, BIOS, by block", VideoOutput::bios, Granularity::blocks, down, presses);
    measure("Down, direct, by block", VideoOutput::direct, Granularity::blocks, down, presses);
    return 0;
}

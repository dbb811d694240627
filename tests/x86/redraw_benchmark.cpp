// Measures the real fixed part under the x86 runner: x86 instructions per full redraw and per
// one-line scroll, and how fast the runner executes them, for BIOS and direct video output and for
// both granularities. Run on demand: x86_benchmark [page downs].

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/x86/runner.h"
#include "x86_fixture.h"

namespace lectern::x86 {
namespace {

using testing::VideoOutput;

constexpr Keystroke pageDown{0x00, 0x51};
constexpr Keystroke down{0x00, 0x50};
constexpr Keystroke escape{0x1B, 0x01};

// Lines that fill the 80 columns, so that every window row is a full one. PgDn at the last page
// still redraws the whole window, so 300 lines serve any number of keys.
std::string fullLines(int count) {
    std::string text;
    for (int line = 1; line <= count; ++line) {
        std::string row = "Line " + std::to_string(line) + " ";
        while (row.size() < 80)
            row += static_cast<char>('a' + row.size() % 26);
        text += row + "\r\n";
    }
    return text;
}

// The instructions between each key read and the next: the work the key caused.
std::vector<uint64_t> costsPerKey(const pc::Machine& machine, const RunResult& result) {
    std::vector<uint64_t> keyReads;
    const auto& trace = machine.trace();
    for (size_t line = 0; line < trace.size(); ++line) {
        if (trace[line].rfind("16.00 key ->", 0) == 0)
            keyReads.push_back(result.instructionsAtTraceLine[line]);
    }
    std::vector<uint64_t> costs;
    for (size_t index = 1; index < keyReads.size(); ++index)
        costs.push_back(keyReads[index] - keyReads[index - 1]);
    return costs;
}

void measure(const char* name, VideoOutput output, Granularity granularity, Keystroke key, int presses) {
    std::vector<uint8_t> executable = testing::viewerExecutable(fullLines(300), "Benchmark", output);
    pc::Machine machine;
    std::vector<pc::ScriptedKey> keys(static_cast<size_t>(presses), pc::ScriptedKey{key, 0});
    keys.push_back(pc::ScriptedKey{escape, 0});
    machine.setKeys(keys);
    RunOptions options;
    options.granularity = granularity;

    // Processor time, not wall time: the figures stay put on a machine that is busy with other work.
    std::clock_t start = std::clock();
    RunResult result = runExecutable(machine, executable, options);
    double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (result.end != pc::RunEnd::exited) {
        std::printf("%s: the run did not exit: %s\n", name, result.faultReason.c_str());
        return;
    }
    std::vector<uint64_t> costs = costsPerKey(machine, result);
    uint64_t total = 0;
    for (uint64_t cost : costs)
        total += cost;
    double perKey = costs.empty() ? 0.0 : static_cast<double>(total) / static_cast<double>(costs.size());
    double rate = static_cast<double>(result.instructions) / seconds;
    std::printf("%-34s %9.0f instructions/key  %6.1f M instructions/s  %7.3f ms/key  (%zu trace lines, "
                "lowest SP %04Xh)\n",
                name, perKey, rate / 1e6, seconds * 1000.0 / presses, machine.trace().size(),
                result.lowestStackPointer);
}

}  // namespace
}  // namespace lectern::x86

int main(int argumentCount, char** arguments) {
    using namespace lectern::x86;
    int presses = argumentCount > 1 ? std::atoi(arguments[1]) : 50;
    std::printf("%d keys a run; each run's time includes loading and the first drawing\n", presses);
    measure("PgDn, BIOS, by block", VideoOutput::bios, Granularity::blocks, pageDown, presses);
    measure("PgDn, BIOS, by instruction", VideoOutput::bios, Granularity::instructions, pageDown,
            presses);
    measure("PgDn, direct, by block", VideoOutput::direct, Granularity::blocks, pageDown, presses);
    measure("PgDn, direct, by instruction", VideoOutput::direct, Granularity::instructions, pageDown,
            presses);
    measure("Down, BIOS, by block", VideoOutput::bios, Granularity::blocks, down, presses);
    measure("Down, direct, by block", VideoOutput::direct, Granularity::blocks, down, presses);
    return 0;
}

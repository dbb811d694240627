// The x86 benchmarks' document, viewer and key costs.

#include "key_costs.h"

#include "image/builder.h"

namespace lectern::bench {

std::string fullLines(int count) {
    std::string text;
    for (int line = 1; line <= count; ++line) {
        std::string row = "Line " + std::to_string(line) + " ";
        while (row.size() < 80)
            row += static_cast<char>('a' + row.size() % 26);
        text += row + "\n";
    }
    return text;
}

std::vector<uint8_t> benchmarkExecutable(const std::string& document, bool directVideo, std::string& failure) {
    BuildOptions options;
    options.title = "Benchmark";
    options.settings.directVideo = directVideo;
    auto built = buildImage(std::vector<uint8_t>(document.begin(), document.end()), options);
    if (built.isError()) {
        // Set only on this path, so a caller tells failure by the empty vector.
        failure = built.error().fault;
        return {};
    }
    return built.value().fileBytes;
}

std::vector<uint64_t> instructionsPerKey(const pc::Machine& machine, const x86::RunResult& result) {
    std::vector<uint64_t> keyReads;
    const std::vector<std::string>& trace = machine.trace();
    for (size_t line = 0; line < trace.size(); ++line) {
        // One index serves both lists, so `result` must come from this machine's run with its
        // trace kept.
        if (trace[line].rfind("16.00 key ->", 0) == 0)
            keyReads.push_back(result.instructionsAtTraceLine[line]);
    }
    std::vector<uint64_t> costs;
    // Reads at 1000, 1500 and 2100 give 500 and 600; the last key read gets no cost, and fewer
    // than two reads give none.
    for (size_t index = 1; index < keyReads.size(); ++index)
        costs.push_back(keyReads[index] - keyReads[index - 1]);
    return costs;
}

}  // namespace lectern::bench

#pragma once
// What the x86 benchmarks share: the document they page through, building it into a viewer, and
// the instructions each key costs.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/x86/runner.h"

namespace lectern::bench {

// Lines that fill the 80 columns, so that every window row is a whole one. PgDn at the last page
// still redraws the whole window, so 300 lines serve any number of keys.
std::string fullLines(int count);

// The document built into an executable; on a failure, empty with the reason in `failure`.
std::vector<uint8_t> benchmarkExecutable(const std::string& document, bool directVideo, std::string& failure);

// The instructions from each key read to the next: the work that key caused.
std::vector<uint64_t> instructionsPerKey(const pc::Machine& machine, const x86::RunResult& result);

}  // namespace lectern::bench

#pragma once
// Scenarios: a document with its stored settings, a video mode and a key script, run on the native
// core and on the real image under the x86 runner. The two runs must make the same service calls
// and end in the same state; tests then assert on the native run's machine.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/builder.h"
#include "image/layout.h"
#include "platform/pc/machine.h"
#include "support/documents.h"
#include "support/key_script.h"

namespace lectern::testing {

struct Scenario {
    std::string document;                         // as a file would hold it; lines may end in LF
    BuildOptions options;                         // title and stored settings
    std::function<void(ImageData&)> patchRecord;  // stored values no option sets
    uint8_t videoMode = 3;
    pc::Machine::RetraceTiming retrace;  // the status port's answers, read after read
    KeyScript keys;
    std::vector<std::string> environment{"COMSPEC=C:\\COMMAND.COM"};
    std::function<void(pc::VirtualFileSystem&)> prepareFiles;
    std::function<void(pc::Machine&, const pc::ExecRecord&)> onExec;
    bool compareTargets = true;  // off only for scenarios the x86 runner cannot serve
};

struct ScenarioRun {
    std::unique_ptr<pc::Machine> native;
    std::unique_ptr<pc::Machine> emulated;
    std::vector<uint8_t> executable;
    // The x86 run's measures: the lowest SP on the image's stack (FFFFh when the x86 run was not
    // made), and for each trace line the instructions executed by the time it was written.
    uint16_t lowestStackPointer = 0xFFFF;
    std::vector<uint64_t> instructionsAtTraceLine;

    pc::Machine& machine() const { return *native; }
    const ImageData& record() const;  // the native run's record at the end
    std::string row(int row) const { return native->screenRow(row); }
    std::string attributes(int row) const { return native->attributeRow(row); }
};

// Builds the executable, runs it on both targets and checks (with gtest expectations) that the
// traces, the screens, the records, the files, the EXEC calls and the exit agree. With
// LECTERN_STACK_REPORT set to a file name, each x86 run appends its lowest SP and the test's name
// to that file, so a benchmark can find the deepest stack over every scenario.
ScenarioRun runScenario(const Scenario& scenario);

}  // namespace lectern::testing

// The native runner: load, point the core's segment at program memory, enter the start-up, and catch
// the end of the run however the services report it.

#include "platform/native/run.h"

#include "image/layout.h"
#include "platform/native/bridge.h"
#include "platform/pc/program_loader.h"
#include "segment_access.h"

extern "C" void startUp();

namespace lectern::pc {
namespace {

uint16_t recordWord(Machine& machine, uint16_t offset) {
    return static_cast<uint16_t>(machine.programMemory()[offset] | machine.programMemory()[offset + 1u] << 8);
}

// Makes the machine the active one for the length of a run, whatever way the run ends.
class ActiveMachine {
public:
    explicit ActiveMachine(Machine& machine) {
        native::setActiveMachine(&machine);
        nativeSegment.bytes = machine.programMemory().data();
    }
    ~ActiveMachine() {
        native::setActiveMachine(nullptr);
        nativeSegment = NativeSegment{nullptr, 0, 0};
    }
    ActiveMachine(const ActiveMachine&) = delete;
    ActiveMachine& operator=(const ActiveMachine&) = delete;
};

RunOutcome outcomeOf(const Machine& machine) {
    return RunOutcome{machine.runEnd(), machine.exitCode(), machine.faultReason()};
}

}  // namespace

RunOutcome runNative(Machine& machine, const std::vector<uint8_t>& executable) {
    if (!machine.running())
        return outcomeOf(machine);
    LoadResult loaded = loadExecutable(machine, executable);
    if (!loaded.ok()) {
        machine.fail("the executable cannot be loaded: " + loaded.error);
        return outcomeOf(machine);
    }
    // The native core stands in for the fixed part's code, so the document's fields in the record
    // must describe a document that lies behind the record and within the loaded image.
    uint32_t imageEnd = imageOrigin + loaded.program.loadModuleSize;
    uint16_t documentLength = recordWord(machine, LECTERN_IMAGE_OFFSET(documentLength));
    uint16_t lineCount = recordWord(machine, LECTERN_IMAGE_OFFSET(lineCount));
    uint16_t lineTable = recordWord(machine, LECTERN_IMAGE_OFFSET(lineTable));
    if (imageEnd < imageDataEnd || lineTable < imageDataEnd + static_cast<uint32_t>(documentLength) ||
        lineTable + 2u * lineCount > imageEnd) {
        machine.fail("the image's record places the document (length " + std::to_string(documentLength) +
                     ", line table at " + bareHexWord(lineTable) + " with " + std::to_string(lineCount) +
                     " entries) outside the loaded image, which ends at " + bareHexLong(imageEnd));
        return outcomeOf(machine);
    }

    ActiveMachine active(machine);
    nativeSegment.documentStart = static_cast<uint16_t>(lineTable - documentLength);
    nativeSegment.segment = programSegmentNumber;
    try {
        startUp();
        // The entry stub ends the program itself should the start-up ever come back.
        machine.exit(0);
    } catch (const native::RunStopped&) {
    }
    return outcomeOf(machine);
}

}  // namespace lectern::pc

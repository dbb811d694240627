// The native runner: load, point the core's segment at program memory, enter the start-up, and catch
// the end of the run however the services report it.

#include "platform/native/run.h"

#include <cstddef>

#include "image/document_chunks.h"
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
        nativeSegment.memorySize = static_cast<uint32_t>(machine.programMemory().size());
    }
    ~ActiveMachine() {
        native::setActiveMachine(nullptr);
        nativeSegment = NativeSegment{nullptr, 0, 0, 0, false, 0};
    }
    ActiveMachine(const ActiveMachine&) = delete;
    ActiveMachine& operator=(const ActiveMachine&) = delete;
};

RunOutcome outcomeOf(const Machine& machine) {
    return RunOutcome{machine.runEnd(), machine.exitCode(), machine.faultReason()};
}

RunOutcome runStartUp(Machine& machine) {
    try {
        startUp();
        // The entry stub ends the program itself should the start-up ever come back.
        machine.exit(0);
    } catch (const native::RunStopped&) {
    }
    return outcomeOf(machine);
}

// In the extended layout the record's documentLength holds where the chunk directory starts. The
// directory and every chunk's LineTable must lie within the loaded image, the chunks in order, each
// line's entries within its chunk: then every offset the core reads stays in loaded memory. What
// is wrong, or empty.
std::string chunkFault(Machine& machine, uint16_t directory, uint16_t lineCount, uint32_t imageEnd) {
    const uint8_t* memory = machine.programMemory().data();
    auto word = [memory](uint32_t at) { return static_cast<uint16_t>(memory[at] | memory[at + 1] << 8); };
    if (directory < imageDataEnd || directory + sizeof(ChunkDirectory) > imageEnd)
        return "at " + bareHexWord(directory) + " lies outside the loaded image";
    uint16_t chunkCount = word(directory + offsetof(ChunkDirectory, chunkCount));
    uint32_t entries = directory + sizeof(ChunkDirectory);
    if (chunkCount == 0 || entries + (chunkCount + 1u) * sizeof(ChunkEntry) > imageEnd)
        return "names " + std::to_string(chunkCount) + " chunks, more than the image holds";
    uint32_t loadedEnd = imageEnd;  // from the program's segment
    uint16_t expectedFirstLine = 0;
    for (uint16_t chunk = 0; chunk <= chunkCount; ++chunk) {
        uint32_t entry = entries + chunk * sizeof(ChunkEntry);
        uint16_t firstLine = word(entry + offsetof(ChunkEntry, firstLine));
        if (chunk == chunkCount)
            return firstLine + 1u == lineCount ? std::string() : "does not end at the record's lineCount";
        uint32_t start = word(entry + offsetof(ChunkEntry, segment)) * 16u;
        uint16_t table = word(entry + offsetof(ChunkEntry, lineTable));
        uint16_t nextFirst = word(entry + sizeof(ChunkEntry) + offsetof(ChunkEntry, firstLine));
        if (firstLine != expectedFirstLine || nextFirst <= firstLine)
            return "has chunk " + std::to_string(chunk) + " out of order";
        uint32_t tableEnd = start + table + 2u * (nextFirst - firstLine + 1u);
        if (start < directory || table + 2u * (nextFirst - firstLine + 1u) > largestChunk || tableEnd > loadedEnd)
            return "places chunk " + std::to_string(chunk) + " outside the loaded image";
        expectedFirstLine = nextFirst;
    }
    return std::string();
}

}  // namespace

RunOutcome runNative(Machine& machine, const std::vector<uint8_t>& executable) {
    if (!machine.running())
        return outcomeOf(machine);
    Result<LoadedProgram> loaded = loadExecutable(machine, executable);
    if (!loaded) {
        machine.fail("the executable cannot be loaded: " + loaded.error().fault);
        return outcomeOf(machine);
    }
    // The native core stands in for the fixed part's code, so the document's fields in the record
    // must describe a document that lies behind the record and within the loaded image.
    uint32_t imageEnd = imageOrigin + loaded.value().loadModuleSize;
    uint16_t documentLength = recordWord(machine, LECTERN_IMAGE_OFFSET(documentLength));
    uint16_t lineCount = recordWord(machine, LECTERN_IMAGE_OFFSET(lineCount));
    uint16_t lineTable = recordWord(machine, LECTERN_IMAGE_OFFSET(lineTable));
    if (lineTable == chunkedLineTableMark) {
        std::string fault = chunkFault(machine, documentLength, lineCount, imageEnd);
        if (!fault.empty()) {
            machine.fail("the image's chunk directory " + fault);
            return outcomeOf(machine);
        }
        ActiveMachine active(machine);
        nativeSegment.documentStart = documentLength;
        nativeSegment.segment = programSegmentNumber;
        nativeSegment.documentInChunks = true;
        nativeSegment.documentSegment = programSegmentNumber;
        return runStartUp(machine);
    }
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
    nativeSegment.documentSegment = programSegmentNumber;
    return runStartUp(machine);
}

}  // namespace lectern::pc

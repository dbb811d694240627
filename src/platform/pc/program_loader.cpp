// The MZ loader: header checks, the program segment prefix, the load module and its relocations.

#include "platform/pc/program_loader.h"

#include <algorithm>

#include "image/layout.h"
#include "image/mz_header.h"

namespace lectern::pc {
namespace {

constexpr uint16_t pspSize = 0x100;
constexpr uint16_t pspParagraphs = pspSize / paragraphSize;
constexpr uint32_t largestLoadModule = programMemorySize - pspSize;
constexpr uint16_t loadSegment = programSegmentNumber + pspParagraphs;
constexpr uint8_t fcbNameLength = 11;

uint16_t wordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// The module offset of the word that relocation entry names.
uint32_t relocationTarget(const std::vector<uint8_t>& file, const MzHeader& header, uint32_t entry) {
    size_t at = header.relocationTableOffset + entry * 4u;
    return wordAt(file, at + 2) * paragraphSize + wordAt(file, at);
}

uint32_t paragraphsFor(uint32_t bytes) { return (bytes + paragraphSize - 1) / paragraphSize; }

std::string number(uint32_t value) { return std::to_string(value); }

void setWord(std::array<uint8_t, programMemorySize>& memory, uint16_t offset, uint16_t value) {
    memory[offset] = static_cast<uint8_t>(value);
    memory[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// An unopened FCB as DOS leaves it for an empty command line: default drive, blank name.
void writeBlankFcb(std::array<uint8_t, programMemorySize>& memory, uint16_t offset) {
    memory[offset] = 0;
    std::fill_n(memory.begin() + offset + 1, fcbNameLength, ' ');
}

void writeProgramSegmentPrefix(Machine& machine, uint16_t blockParagraphs) {
    auto& memory = machine.programMemory();
    std::fill_n(memory.begin(), pspSize, 0);
    memory[0x00] = 0xCD;  // INT 20h
    memory[0x01] = 0x20;
    setWord(memory, pspMemoryTop, static_cast<uint16_t>(programSegmentNumber + blockParagraphs));
    // The handle table: standard input, output and error on the console, then AUX and PRN.
    constexpr uint8_t standardHandles[] = {0x01, 0x01, 0x01, 0x00, 0x02};
    std::fill_n(memory.begin() + pspHandleTable, 20, 0xFF);
    std::copy(std::begin(standardHandles), std::end(standardHandles), memory.begin() + pspHandleTable);
    setWord(memory, pspEnvironmentSegment, environmentSegmentNumber);
    setWord(memory, 0x32, 20);  // the handle table's size and far address
    setWord(memory, 0x34, pspHandleTable);
    setWord(memory, 0x36, programSegmentNumber);
    memory[pspDosCall + 0] = 0xCD;  // INT 21h, RETF
    memory[pspDosCall + 1] = 0x21;
    memory[pspDosCall + 2] = 0xCB;
    writeBlankFcb(memory, pspFirstFcb);
    writeBlankFcb(memory, pspSecondFcb);
    memory[pspCommandTail + 0] = 0;  // no command line: count 0, then CR
    memory[pspCommandTail + 1] = 0x0D;
}

}  // namespace

Result<LoadedProgram> loadExecutable(Machine& machine, const std::vector<uint8_t>& file) {
    if (file.size() < mzHeaderFieldsSize)
        return Error{"the file is " + number(static_cast<uint32_t>(file.size())) +
                     " bytes, too short for an MZ header"};
    MzHeader header = decodeHeader(file.data());
    // DOS takes either byte order of the signature.
    if (header.signature != mzSignature && header.signature != 0x4D5A)
        return Error{"no MZ signature at the start of the file"};
    // DOS takes e_cblp 0 and 512 alike for a full last page.
    if (header.pageCount == 0 || header.lastPageBytes > mzPageSize)
        return Error{"the header's page fields (" + number(header.pageCount) + " pages, " +
                     number(header.lastPageBytes) + " bytes in the last) describe no file length"};
    uint32_t fileLength = fileLengthFromPages(header);
    if (fileLength > file.size())
        return Error{"the header gives a length of " + number(fileLength) + " bytes, but the file has " +
                     number(static_cast<uint32_t>(file.size()))};
    uint32_t headerSize = header.headerParagraphs * paragraphSize;
    if (headerSize < mzHeaderFieldsSize || headerSize > fileLength)
        return Error{"the header size of " + number(headerSize) + " bytes does not fit a file of " +
                     number(fileLength)};
    uint32_t relocationTableEnd = header.relocationTableOffset + header.relocationCount * 4u;
    if (header.relocationCount != 0 && relocationTableEnd > headerSize)
        return Error{"the relocation table (" + number(header.relocationCount) + " entries at " +
                     number(header.relocationTableOffset) + ") runs past the header"};
    uint32_t moduleSize = fileLength - headerSize;
    if (moduleSize > largestLoadModule)
        return Error{"the load module is " + number(moduleSize) + " bytes; at most " + number(largestLoadModule) +
                     " fit in the program's segment after its PSP"};
    for (uint32_t entry = 0; entry < header.relocationCount; ++entry) {
        if (relocationTarget(file, header, entry) + 2 > moduleSize)
            return Error{"relocation " + number(entry) + " points at " + number(relocationTarget(file, header, entry)) +
                         ", outside the load module"};
    }
    uint32_t neededParagraphs = pspParagraphs + paragraphsFor(moduleSize) + header.minimumExtraParagraphs;
    if (neededParagraphs > largestProgramBlock)
        return Error{"the program needs " + number(neededParagraphs) + " paragraphs of memory; " +
                     number(largestProgramBlock) + " are free"};
    // DOS gives the program as much as its maximum asks for, as far as memory goes.
    uint32_t wantedParagraphs = pspParagraphs + paragraphsFor(moduleSize) + header.maximumExtraParagraphs;
    auto blockParagraphs =
        static_cast<uint16_t>(std::min<uint32_t>(std::max(wantedParagraphs, neededParagraphs), largestProgramBlock));

    auto& memory = machine.programMemory();
    memory.fill(unloadedMemoryByte);
    writeProgramSegmentPrefix(machine, blockParagraphs);
    std::copy_n(file.begin() + headerSize, moduleSize, memory.begin() + pspSize);
    // Each relocation names a word of the module that holds a segment relative to the load segment.
    for (uint32_t entry = 0; entry < header.relocationCount; ++entry) {
        auto offset = static_cast<uint16_t>(pspSize + relocationTarget(file, header, entry));
        auto value = static_cast<uint16_t>(memory[offset] | memory[offset + 1] << 8);
        setWord(memory, offset, static_cast<uint16_t>(value + loadSegment));
    }
    machine.setProgramBlock(blockParagraphs, pspSize + moduleSize);

    LoadedProgram program;
    program.codeSegment = static_cast<uint16_t>(loadSegment + header.initialCodeSegment);
    program.instructionPointer = header.initialInstructionPointer;
    program.stackSegment = static_cast<uint16_t>(loadSegment + header.initialStackSegment);
    program.stackPointer = header.initialStackPointer;
    program.loadModuleSize = moduleSize;
    program.blockParagraphs = blockParagraphs;
    return program;
}

}  // namespace lectern::pc

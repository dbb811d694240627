// DOS, INT 21h and INT 20h: console string output, the handle functions over the file system, the
// program's memory block, EXEC and the end of the program.

#include <algorithm>
#include <string>

#include "platform/pc/machine.h"

namespace lectern::pc {
namespace {

constexpr uint8_t stringEnd = '$';
constexpr uint8_t readWriteAccess = 0x02;
// DOS takes paths of up to 128 bytes, the NUL included.
constexpr size_t longestName = 128;
// The EXEC parameter block is 14 bytes: the environment segment, then the far pointers to the
// command tail and to two file control blocks, 1 + 2 + 2 + 2 words.
constexpr size_t parameterBlockWords = 7;

// An error prints as its DOS code and a success as its value, so handle 5 gives "5" and a refused
// access "error 5". Calls whose success carries no useful value print "ok" themselves.
std::string resultText(const DosResult& result) {
    if (!result.ok())
        return "error " + std::to_string(static_cast<uint16_t>(result.error));
    return std::to_string(result.value);
}

}  // namespace

// Reads up to the NUL, which is not part of the result. A name holds at most 127 characters: with
// no NUL among the first 128 bytes the answer is nullopt, which callers turn into a DOS error, not
// a fault. The offset wraps within the segment.
std::optional<std::string> Machine::readName(uint16_t segment, uint16_t offset) {
    std::string name;
    for (size_t index = 0; index < longestName; ++index) {
        uint8_t byte = readFar(segment, static_cast<uint16_t>(offset + index));
        if (byte == 0)
            return name;
        name += static_cast<char>(byte);
    }
    return std::nullopt;
}

// Collects the whole text before anything is shown, so the trace entry precedes the output and a
// string without its end mark puts nothing on the screen.
void Machine::writeString(uint16_t segment, uint16_t offset) {
    if (!beginCall())
        return;
    std::vector<uint8_t> text;
    for (uint32_t index = 0;; ++index) {
        // By now all 65536 offsets have been read, and the next would wrap to the first byte
        // again; without this stop the loop would never end.
        if (index > 0xFFFF) {
            fail("string output at " + bareHexWord(segment) + ":" + bareHexWord(offset) +
                 " has no \"$\" in its segment");
            return;
        }
        uint8_t byte = readFar(segment, static_cast<uint16_t>(offset + index));
        // A far read can itself end the run; the text gathered so far is then dropped.
        if (!running())
            return;
        if (byte == stringEnd)
            break;
        text.push_back(byte);
    }
    record([&] { return "21.09 " + quoted(text); });
    for (uint8_t byte : text)
        consoleOutput(byte);
    if (recordsKept_) {
        // The inner min keeps the subtraction from wrapping below zero once the store is full.
        // With a limit of 100 and 90 bytes held, a text of 20 adds its first 10.
        size_t kept = std::min(text.size(), standardOutputKept - std::min(standardOutputKept, standardOutput_.size()));
        standardOutput_.insert(standardOutput_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept));
    }
}

DosResult Machine::createFile(uint16_t segment, uint16_t nameOffset) {
    if (!beginCall())
        return DosResult::failure(DosError::accessDenied);
    std::optional<std::string> name = readName(segment, nameOffset);
    // A name without a NUL never reaches the file system. Here it counts as a bad path, while
    // openFile reports a missing file.
    DosResult result = name ? fileSystem_->create(*name) : DosResult::failure(DosError::pathNotFound);
    record([&] {
        return "21.3C create " + (name ? quoted(*name) : std::string("(no NUL)")) + " -> " + resultText(result);
    });
    return result;
}

DosResult Machine::openFile(uint16_t segment, uint16_t nameOffset, uint8_t accessMode) {
    if (!beginCall())
        return DosResult::failure(DosError::accessDenied);
    // Another access mode ends the run with a fault instead of returning an error the program
    // might handle.
    if (accessMode != readWriteAccess) {
        fail("open with access mode " + bareHexByte(accessMode) + ": only 02h is served");
        return DosResult::failure(DosError::accessDenied);
    }
    std::optional<std::string> name = readName(segment, nameOffset);
    DosResult result = name ? fileSystem_->open(*name) : DosResult::failure(DosError::fileNotFound);
    record(
        [&] { return "21.3D open " + (name ? quoted(*name) : std::string("(no NUL)")) + " -> " + resultText(result); });
    return result;
}

// Copies the buffer out of emulated memory first, wrapping at the segment's end: two bytes from
// FFFFh come from FFFFh and 0000h. The trace shows the count asked for and a fingerprint of the
// bytes, then the count the file system accepted, which may be smaller.
DosResult Machine::writeFile(uint16_t handle, uint16_t segment, uint16_t bufferOffset, uint16_t byteCount) {
    if (!beginCall())
        return DosResult::failure(DosError::invalidHandle);
    std::vector<uint8_t> bytes(byteCount);
    for (uint32_t index = 0; index < byteCount; ++index)
        bytes[index] = readFar(segment, static_cast<uint16_t>(bufferOffset + index));
    // Stops before the file system is touched, so a buffer whose reading ended the run is not
    // written.
    if (!running())
        return DosResult::failure(DosError::invalidHandle);
    DosResult result = fileSystem_->write(handle, bytes);
    record([&] {
        return "21.40 write " + std::to_string(handle) + " " + std::to_string(byteCount) + " bytes " +
               bareHexLong(fingerprint(bytes)) + " -> " + resultText(result);
    });
    return result;
}

DosResult Machine::closeFile(uint16_t handle) {
    if (!beginCall())
        return DosResult::failure(DosError::invalidHandle);
    DosResult result = fileSystem_->close(handle);
    record(
        [&] { return "21.3E close " + std::to_string(handle) + " -> " + (result.ok() ? "ok" : resultText(result)); });
    return result;
}

// Only the program's own block can be resized, and a refused request leaves its size as it was. A
// size below the loaded image is accepted here; execute faults on it later.
DosResult Machine::resizeMemory(uint16_t blockSegment, uint16_t paragraphs) {
    if (!beginCall())
        return DosResult::failure(DosError::invalidMemoryBlock);
    DosResult result = DosResult::success();
    if (blockSegment != programSegmentNumber)
        result = DosResult::failure(DosError::invalidMemoryBlock);
    else if (paragraphs > largestProgramBlock)
        result = DosResult::failure(DosError::insufficientMemory);
    else
        memoryBlockParagraphs_ = paragraphs;
    record([&] {
        return "21.4A resize " + bareHexWord(blockSegment) + " " + bareHexWord(paragraphs) + " -> " +
               (result.ok() ? "ok" : resultText(result));
    });
    return result;
}

// Gathers the path, parameter block and command tail, checks that memory leaves room for a
// command, then hands the record to onExec, if one is set, in place of running a program.
DosResult Machine::execute(uint16_t pathSegment, uint16_t pathOffset, uint16_t blockSegment, uint16_t blockOffset) {
    if (!beginCall())
        return DosResult::failure(DosError::insufficientMemory);
    ExecRecord exec;
    std::optional<std::string> path = readName(pathSegment, pathOffset);
    for (size_t word = 0; word < parameterBlockWords; ++word)
        exec.parameterBlock[word] = readFarWord(blockSegment, static_cast<uint16_t>(blockOffset + 2 * word));
    uint16_t tailOffset = exec.parameterBlock[1];
    uint16_t tailSegment = exec.parameterBlock[2];
    // The count covers the text alone, so a count of 5 makes the loop below read 7 bytes.
    uint8_t tailLength = readFar(tailSegment, tailOffset);
    // The count byte, the text and the CR that ends it.
    for (uint32_t index = 0; index < tailLength + 2u; ++index)
        exec.commandTail.push_back(readFar(tailSegment, static_cast<uint16_t>(tailOffset + index)));
    if (!running())
        return DosResult::failure(DosError::insufficientMemory);
    exec.programPath = path.value_or(std::string{});
    std::string entry = "21.4B exec " + (path ? quoted(exec.programPath) : std::string("(no NUL)")) + " tail " +
                        quoted(exec.commandText()) + " env " + bareHexWord(exec.parameterBlock[0]);

    // Paragraphs are 16 bytes: a block of 1000h ends at 10000h, which passes for an image ending
    // there and faults for one ending a byte later.
    uint32_t blockEnd = static_cast<uint32_t>(memoryBlockParagraphs_) * 16;
    if (blockEnd < loadedImageEnd_) {
        record([&] { return entry; });
        fail("EXEC after the memory block was cut to " + bareHexWord(memoryBlockParagraphs_) +
             " paragraphs, below the loaded image, which ends at " + bareHexLong(loadedImageEnd_) +
             ": the command would be loaded over it");
        return DosResult::failure(DosError::insufficientMemory);
    }
    // The program holds all memory until it gives some back: then DOS has nowhere to load the command.
    DosResult result = DosResult::success();
    if (!path)
        result = DosResult::failure(DosError::fileNotFound);
    else if (memoryBlockParagraphs_ >= largestProgramBlock)
        result = DosResult::failure(DosError::insufficientMemory);
    record([&] { return entry + " -> " + (result.ok() ? "ran" : resultText(result)); });
    if (!result.ok())
        return result;
    // The cap limits only what is stored; onExec below still gets its record from the local copy.
    if (recordsKept_ && execs_.size() < execsKept)
        execs_.push_back(exec);
    // Tracing is off during the callback, so machine calls it makes leave no entries among the
    // program's own, and the earlier mode returns afterwards.
    if (onExec) {
        TraceMode mode = trace_.mode();
        trace_.setMode(TraceMode::off);
        onExec(*this, exec);
        trace_.setMode(mode);
    }
    return result;
}

// The code is stored before the run is ended. Returning does not stop the caller: the native
// exitProgram throws RunStopped for that.
void Machine::exit(uint8_t code) {
    if (!beginCall())
        return;
    record([&] { return "21.4C exit " + bareHexByte(code); });
    exitCode_ = code;
    endRun(RunEnd::exited);
}

// The INT 20h ending carries no code, so it counts as exit code 0.
void Machine::terminate() {
    if (!beginCall())
        return;
    record([&] { return "20 exit"; });
    exitCode_ = 0;
    endRun(RunEnd::exited);
}

}  // namespace lectern::pc

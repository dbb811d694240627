#pragma once
// The emulated PC: one model of the machine that the native core, the x86 runner and the terminal
// front end all drive. Video memory, program memory and the environment block are host buffers
// that stay where they are for the machine's life, so the x86 runner can map them straight into
// its guest. Every service call is recorded in the trace, so two runs can be compared call by call;
// runs made by the thousand keep only its counts.
//
// The services follow the BIOS and DOS functions the viewer uses. After any service call the caller
// looks at runEnd(): once the run has ended (the program exited, the key script is spent, or the
// machine met something it does not serve) the program must be stopped, and further calls do nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "console/services.h"
#include "image/layout.h"
#include "platform/pc/file_system.h"
#include "platform/pc/input_source.h"
#include "platform/pc/trace.h"

namespace lectern::pc {

// Linear memory comes in pages of 4 KiB as the x86 runner's emulator maps and tracks it.
constexpr uint32_t memoryPageSize = 0x1000;

// Where the program's segment and its environment sit; the native core and the x86 runner use the
// same numbers so that the segments the program writes into its EXEC block agree. The program's
// segment is placed so that the record of this lectern's image (the viewer's variables and its
// stack) ends on a page boundary and the viewer's code starts a page of its own. The x86 runner's
// emulator checks every guest store for code written over, at a price that grows with the
// translated code in the page written, and the viewer's stores now go to a page that holds none
// (bench/store_cost.cpp prices a store by its page).
constexpr uint16_t programSegmentNumber =
    static_cast<uint16_t>(0x1000 - (imageDataEnd + 15) / 16);  // 0F5Ch: the record ends by linear 10000h
constexpr uint16_t environmentSegmentNumber = 0x0E00;          // the page below the program's
constexpr int environmentSize = 0x1000;
constexpr uint16_t colourVideoSegment = 0xB800;
constexpr uint16_t monoVideoSegment = 0xB000;
constexpr uint16_t colourStatusPort = 0x3DA;
constexpr uint16_t monoStatusPort = 0x3BA;
constexpr int screenRows = 25;
constexpr int screenColumns = 80;
constexpr int screenCells = screenRows * screenColumns;
constexpr int videoMemorySize = 0x8000;
// Conventional memory ends at segment A000h; a program that asks for all it can get owns the rest
// from its PSP up.
constexpr uint16_t conventionalMemoryEnd = 0xA000;
constexpr uint16_t largestProgramBlock = conventionalMemoryEnd - programSegmentNumber;
// Program memory is all of that, so that a program DOS would load (one whose document follows its
// segment in the paragraphs after it, say) loads here whole.
constexpr int programMemorySize = largestProgramBlock * 16;
// The pages that hold the program's memory: it starts this far into the first.
constexpr uint32_t programPageOffset = programSegmentNumber * 16u % memoryPageSize;
constexpr uint32_t programPagesAddress = programSegmentNumber * 16u - programPageOffset;
constexpr uint32_t programPagesSize =
    (programPageOffset + programMemorySize + memoryPageSize - 1) / memoryPageSize * memoryPageSize;
static_assert(programSegmentNumber * 16u + imageDataEnd <= programPagesAddress + memoryPageSize,
              "the image record must end in the program's first page");
static_assert(programPagesAddress >= (environmentSegmentNumber * 16u + environmentSize),
              "the environment must lie below the program's pages");

constexpr uint8_t monochromeTextMode = 7;
constexpr uint8_t blankCharacter = 0x20;
constexpr uint8_t defaultAttribute = 0x07;

constexpr char defaultInterpreter[] = "COMSPEC=C:\\COMMAND.COM";
constexpr char defaultProgramPath[] = "C:\\DOCUMENT.EXE";

// A DOS EXEC the program made.
struct ExecRecord {
    std::string programPath;
    std::vector<uint8_t> commandTail;  // count byte, text, CR
    std::array<uint16_t, 7> parameterBlock{};

    // The command line: the tail's text without its count and CR.
    std::string commandText() const;
};

// How a run ended.
enum class RunEnd { running, exited, keysSpent, fault };

class Machine {
public:
    Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // ---- Set-up.
    // A mode set: video memory at the mode's segment is blanked in 07h and the cursor goes home.
    void setVideoMode(uint8_t mode);
    // The environment block: each "NAME=value" NUL-ended, an empty string, then as DOS 3 and later
    // keep it, a word 0001h and the program's path. A block that cannot be stored is refused, and the
    // one before it kept.
    Result<Nothing> setEnvironment(const std::vector<std::string>& variables,
                                   const std::string& programPath = defaultProgramPath);
    // The default input: a key script (see ScriptedInput).
    void setKeys(std::vector<ScriptedKey> keys, std::optional<uint32_t> endTick = std::nullopt);
    ScriptedInput& script() { return script_; }
    // Another source of keys and time (not owned); nullptr goes back to the script.
    void setInputSource(InputSource* source) { input_ = source ? source : &script_; }
    // Another file system (not owned); nullptr goes back to the virtual one.
    void setFileSystem(FileSystem* fileSystem) { fileSystem_ = fileSystem ? fileSystem : &virtualFiles_; }
    // What a command run through EXEC does (a test's stand-in for it, or the terminal's policy). Its
    // own service calls are not traced.
    std::function<void(Machine&, const ExecRecord&)> onExec;
    // A program that makes this many service calls is taken to be stuck; the run ends as a fault.
    void setServiceCallLimit(uint64_t calls) { serviceCallLimit_ = calls; }
    // A program that makes this many service calls without once reading or checking the keyboard
    // (16h 00h or 01h) is taken to be stuck in a loop that no key can end; the run ends as a fault.
    // Off unless set. Neither limit adds to the trace until it is reached.
    void setCallsWithoutKeyboardLimit(uint64_t calls) { callsWithoutKeyboardLimit_ = calls; }
    // Told of every keyboard call and every scroll (window clears among them) as it is counted,
    // before it is served: a watcher of the program's state at each step of its drawing.
    std::function<void(Machine&, CallKind)> onKeyboardOrScroll;
    // Whether the machine keeps a copy of the DOS output and of the EXECs the program makes, for a
    // test to look at; a face that only shows the program keeps neither. Either copy is capped
    // (standardOutputKept bytes, execsKept records) so that a program that loops on them cannot
    // fill the host's memory.
    void setRecordsKept(bool kept) { recordsKept_ = kept; }
    // The CRT status port's retrace bit over the reads made: a retrace of retraceReads reads, then
    // displayReads reads of display, over and over. The default starts in the display with one read
    // for each, so that every wait for either edge ends after one more read; an adapter read at an
    // arbitrary moment may be in a retrace already, as startsInRetrace makes the first read.
    struct RetraceTiming {
        uint32_t retraceReads = 1;
        uint32_t displayReads = 1;
        bool startsInRetrace = false;
    };
    void setRetraceTiming(RetraceTiming timing);
    static constexpr size_t standardOutputKept = 64 * 1024;
    static constexpr size_t execsKept = 256;
    // Set by the loader: the memory block DOS gave the program and where its loaded image ends.
    void setProgramBlock(uint16_t paragraphs, uint32_t imageEnd);

    // ---- Memory. Linear addresses: the program at programSegmentNumber * 16 (576 KiB, up to A000h), the
    // environment at environmentSegmentNumber * 16 (4 KiB), video memory at videoSegment() * 16
    // (32 KiB). Anything else is not served.
    std::array<uint8_t, programMemorySize>& programMemory() { return programPages_->memory; }
    const std::array<uint8_t, programMemorySize>& programMemory() const { return programPages_->memory; }
    // The pages around the program's memory, at programPagesAddress, for a mapping that takes whole
    // pages; the bytes before and after the program's memory are no memory of the emulated PC.
    uint8_t* programPages() { return reinterpret_cast<uint8_t*>(programPages_.get()); }
    std::array<uint8_t, environmentSize>& environmentMemory() { return environment_; }
    std::array<uint8_t, videoMemorySize>& videoMemory() { return video_; }
    const std::array<uint8_t, videoMemorySize>& videoMemory() const { return video_; }
    uint16_t videoSegment() const { return videoMode_ == monochromeTextMode ? monoVideoSegment : colourVideoSegment; }
    uint16_t statusPort() const { return videoMode_ == monochromeTextMode ? monoStatusPort : colourStatusPort; }
    // The host byte behind a linear address, or nullptr where nothing is mapped.
    uint8_t* memoryAt(uint32_t linearAddress);
    // Reads and writes at segment:offset; an address nothing is mapped at is a fault.
    uint8_t readFar(uint16_t segment, uint16_t offset);
    void writeFarByte(uint16_t segment, uint16_t offset, uint8_t value);
    void writeFarWord(uint16_t segment, uint16_t offset, uint16_t value);

    // ---- BIOS video, INT 10h, page 0 of an 80 by 25 screen.
    uint8_t readVideoMode();                                                    // 0Fh
    uint8_t videoColumns() const;                                               // what 0Fh reports in AH
    void setCursor(uint8_t row, uint8_t column);                                // 02h
    CursorPosition readCursor();                                                // 03h
    void scrollUp(const ScrollRequest& request);                                // 06h
    void scrollDown(const ScrollRequest& request);                              // 07h
    void writeCharacter(uint8_t character, uint8_t attribute, uint16_t count);  // 09h
    void teletype(uint8_t character);                                           // 0Eh

    // ---- BIOS keyboard (INT 16h) and clock (INT 1Ah). Empty: the input has ended, and so has the run
    // (checkKey is also empty when no key is waiting: runEnd() tells the two apart).
    std::optional<Keystroke> readKey();   // 16h 00h
    std::optional<Keystroke> checkKey();  // 16h 01h
    uint32_t readTickCount();             // 1Ah 00h
    // Ticks of the scripted clock since the start of the run.
    uint32_t currentTick() const { return script_.elapsedTicks(); }

    // ---- Ports: the CRT status port of the current mode, whose bit 0 alternates between reads.
    uint8_t readPort(uint16_t port);

    // ---- DOS, INT 21h and INT 20h. Texts, names and buffers are read at segment:offset.
    void writeString(uint16_t segment, uint16_t offset);                            // 09h
    DosResult createFile(uint16_t segment, uint16_t nameOffset);                    // 3Ch, attributes 0
    DosResult openFile(uint16_t segment, uint16_t nameOffset, uint8_t accessMode);  // 3Dh
    DosResult writeFile(uint16_t handle, uint16_t segment, uint16_t bufferOffset, uint16_t byteCount);  // 40h
    DosResult closeFile(uint16_t handle);                                                               // 3Eh
    DosResult resizeMemory(uint16_t blockSegment, uint16_t paragraphs);                                 // 4Ah
    // 4Bh 00h: the path at pathSegment:pathOffset, the parameter block at blockSegment:blockOffset.
    DosResult execute(uint16_t pathSegment, uint16_t pathOffset, uint16_t blockSegment, uint16_t blockOffset);
    void exit(uint8_t code);  // 4Ch
    void terminate();         // INT 20h

    // ---- Results.
    RunEnd runEnd() const { return runEnd_; }
    bool running() const { return runEnd_ == RunEnd::running; }
    // A fault: something the model cannot serve, or a program fault it detects. Ends the run; the
    // first reason is kept.
    void fail(const std::string& reason);
    // The host ends the run from outside, as the end of the input would end it: the reader asked,
    // while the program was not asking for a key.
    void endByReader(const std::string& reason);
    const std::string& faultReason() const { return faultReason_; }
    std::optional<uint8_t> exitCode() const { return exitCode_; }
    // The trace keeps lines unless told otherwise; the counts are kept in the lines mode too.
    void setTraceMode(TraceMode mode) { trace_.setMode(mode); }
    const std::vector<std::string>& trace() const { return trace_.lines(); }
    const CallCounts& callCounts() const { return trace_.counts(); }
    const std::vector<ExecRecord>& execs() const { return execs_; }
    const std::vector<uint8_t>& standardOutput() const { return standardOutput_; }
    VirtualFileSystem& virtualFiles() { return virtualFiles_; }
    uint16_t memoryBlockParagraphs() const { return memoryBlockParagraphs_; }
    uint8_t videoMode() const { return videoMode_; }
    CursorPosition cursor() const { return cursor_; }

    // The screen for assertions: a row as 80 characters (code page 437 bytes, NUL shown as a blank),
    // a row's attributes as runs of two hex digits and a count ("1F*3 70*77").
    std::string screenRow(int row) const;
    std::string attributeRow(int row) const;
    uint8_t cellCharacter(int row, int column) const;
    uint8_t cellAttribute(int row, int column) const;

private:
    // Counts the call and tells whether it is to be served. A keyboard call starts the count of calls
    // without one again.
    bool beginCall(CallKind kind = CallKind::other);
    void failPastLimit(uint64_t limit, const char* calls);
    // makeLine gives the call's trace line; it is called only when the trace keeps lines.
    template <typename MakeLine>
    void record(MakeLine makeLine) {
        trace_.record(makeLine);
    }
    void endRun(RunEnd end);

    // Video helpers, untraced, on cells numbered row * 80 + column.
    void putCell(int cell, uint8_t character, uint8_t attribute);
    void putCharacter(int cell, uint8_t character);
    uint8_t attributeAt(int cell) const;
    void scrollRectangle(const ScrollRequest& request, bool up);
    void teletypeOutput(uint8_t character);
    void lineFeed();
    void consoleOutput(uint8_t character);  // DOS's console: the teletype with tabs expanded

    // Reads a NUL-ended name; empty when none ends within DOS's longest path.
    std::optional<std::string> readName(uint16_t segment, uint16_t offset);
    uint16_t readFarWord(uint16_t segment, uint16_t offset);

    // The program's memory inside the pages that hold it, on the heap: a machine is often a local
    // variable, and this is most of conventional memory.
    // The alignment pads it to whole pages (conventional memory's end, A0000h, may be the end of one:
    // then nothing follows the memory). make_unique value-initialises it, padding and all.
    struct alignas(memoryPageSize) ProgramPages {
        std::array<uint8_t, programPageOffset> before{};
        std::array<uint8_t, programMemorySize> memory{};
    };
    static_assert(sizeof(ProgramPages) == programPagesSize, "the program's pages are whole pages");
    std::unique_ptr<ProgramPages> programPages_ = std::make_unique<ProgramPages>();
    alignas(4096) std::array<uint8_t, environmentSize> environment_{};
    alignas(4096) std::array<uint8_t, videoMemorySize> video_{};
    uint8_t videoMode_ = 3;
    CursorPosition cursor_{0, 0};
    uint32_t statusReads_ = 0;
    RetraceTiming retraceTiming_;

    ScriptedInput script_;
    InputSource* input_ = &script_;
    VirtualFileSystem virtualFiles_;
    FileSystem* fileSystem_ = &virtualFiles_;

    uint16_t memoryBlockParagraphs_ = largestProgramBlock;
    uint32_t loadedImageEnd_ = 0;

    Trace trace_;
    uint64_t serviceCalls_ = 0;
    uint64_t serviceCallLimit_ = 5'000'000;
    uint64_t callsWithoutKeyboard_ = 0;
    uint64_t callsWithoutKeyboardLimit_ = UINT64_MAX;
    bool recordsKept_ = true;
    std::vector<ExecRecord> execs_;
    std::vector<uint8_t> standardOutput_;
    RunEnd runEnd_ = RunEnd::running;
    std::string faultReason_;
    std::optional<uint8_t> exitCode_;
};

}  // namespace lectern::pc

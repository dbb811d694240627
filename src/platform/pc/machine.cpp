// The machine's set-up, memory map, keyboard, clock and status port, the end of a run, and the
// screen as tests read it. The video services are in bios_video.cpp, the DOS ones in dos_services.cpp.

#include "platform/pc/machine.h"

#include <algorithm>
#include <cstring>

namespace lectern::pc {
namespace {

// Keeps the state of the emulated PC and answers the program's memory, keyboard, clock and port
// requests from it. A keyboard, clock or port call first passes beginCall, which refuses it once
// the run has ended or a call limit is exceeded; then the input source or a counter supplies the
// answer, and a trace line is recorded. Far reads and writes skip that gate and go through
// memoryAt, which finds the host byte in one of three buffers. endRun, fail and endByReader act
// only while the run is on, so the first ending stands.
constexpr uint32_t linear(uint16_t segment) { return static_cast<uint32_t>(segment) << 4; }

std::string keyText(const Keystroke& key) {
    // The scan code goes in the high byte, as INT 16h returns it in AX: Enter (1Ch, 0Dh) becomes
    // 1C0D.
    return bareHexWord(static_cast<uint16_t>(key.scanCode << 8 | key.character));
}

}  // namespace

std::string ExecRecord::commandText() const {
    if (commandTail.empty())
        return {};
    // The count byte may claim more than the tail holds, so the smaller number wins: 3, 'a', 'b'
    // gives "ab". The empty check above keeps size() - 1 from wrapping.
    size_t length = std::min<size_t>(commandTail[0], commandTail.size() - 1);
    return std::string(commandTail.begin() + 1, commandTail.begin() + 1 + static_cast<std::ptrdiff_t>(length));
}

Machine::Machine() {
    setVideoMode(3);
    Result<Nothing> fitted = setEnvironment({defaultInterpreter});
    (void)fitted;  // the default block always fits
}

// ---- Set-up.

void Machine::setVideoMode(uint8_t mode) {
    // The mode also decides where the one video buffer is seen: from here on memoryAt serves it at
    // B0000h in mode 7 and at B8000h in any other.
    videoMode_ = mode;
    // A block of blank cells copied over and over: the fuzz targets set a mode in every run, and
    // cell by cell the 32 KiB took a good part of a short one.
    std::array<uint8_t, 256> blank;
    static_assert(videoMemorySize % sizeof blank == 0, "the block tiles video memory");
    for (size_t cell = 0; cell < blank.size(); cell += 2) {
        blank[cell] = blankCharacter;
        blank[cell + 1] = defaultAttribute;
    }
    for (size_t offset = 0; offset < video_.size(); offset += blank.size())
        std::memcpy(&video_[offset], blank.data(), blank.size());
    cursor_ = CursorPosition{0, 0};
}

// Builds the block aside and copies it only once it is known to fit, which is what keeps the old
// one on an error. "A=1" with the path "X" takes 9 bytes: 4 for the variable, 1 for the empty
// string, 2 for the word and 2 for the path.
Result<Nothing> Machine::setEnvironment(const std::vector<std::string>& variables, const std::string& programPath) {
    std::vector<uint8_t> block;
    for (const std::string& variable : variables) {
        // An empty variable would be a lone NUL, which ends the list early; a NUL inside one would
        // split it in two.
        if (variable.empty() || variable.find('\0') != std::string::npos)
            return Error{"environment variable \"" + variable + "\" is empty or holds a NUL"};
        block.insert(block.end(), variable.begin(), variable.end());
        block.push_back(0);
    }
    // An empty block still holds its ending empty string.
    if (variables.empty())
        block.push_back(0);
    block.push_back(0);
    block.push_back(0x01);
    block.push_back(0x00);
    block.insert(block.end(), programPath.begin(), programPath.end());
    block.push_back(0);
    if (block.size() > environment_.size())
        return Error{"the environment takes " + std::to_string(block.size()) + " bytes; " +
                     std::to_string(environment_.size()) + " fit"};
    environment_.fill(0);
    std::copy(block.begin(), block.end(), environment_.begin());
    return Nothing{};
}

void Machine::setKeys(std::vector<ScriptedKey> keys, std::optional<uint32_t> endTick) {
    script_.setKeys(std::move(keys), endTick);
}

void Machine::setProgramBlock(uint16_t paragraphs, uint32_t imageEnd) {
    memoryBlockParagraphs_ = paragraphs;
    loadedImageEnd_ = imageEnd;
}

// ---- Memory.

uint8_t* Machine::memoryAt(uint32_t linearAddress) {
    // The lower bound is tested first, since below it the unsigned subtraction would wrap.
    auto inside = [linearAddress](uint32_t base, size_t size) {
        return linearAddress >= base && linearAddress - base < size;
    };
    if (inside(linear(programSegmentNumber), programMemory().size()))
        return &programMemory()[linearAddress - linear(programSegmentNumber)];
    if (inside(linear(environmentSegmentNumber), environment_.size()))
        return &environment_[linearAddress - linear(environmentSegmentNumber)];
    if (inside(linear(videoSegment()), video_.size()))
        return &video_[linearAddress - linear(videoSegment())];
    return nullptr;
}

uint8_t Machine::readFar(uint16_t segment, uint16_t offset) {
    uint8_t* byte = memoryAt(linear(segment) + offset);
    if (!byte) {
        fail("read at " + bareHexWord(segment) + ":" + bareHexWord(offset) + ", where no memory is mapped");
        return 0;
    }
    return *byte;
}

void Machine::writeFarByte(uint16_t segment, uint16_t offset, uint8_t value) {
    uint8_t* byte = memoryAt(linear(segment) + offset);
    if (!byte) {
        fail("write at " + bareHexWord(segment) + ":" + bareHexWord(offset) + ", where no memory is mapped");
        return;
    }
    *byte = value;
}

// Low byte first, with the offset wrapping inside the segment, so a word at FFFFh has its high
// byte at offset 0. The bytes are checked one by one: when just one is unmapped, the other is
// still written and the run ends as a fault.
void Machine::writeFarWord(uint16_t segment, uint16_t offset, uint16_t value) {
    writeFarByte(segment, offset, static_cast<uint8_t>(value));
    writeFarByte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

uint16_t Machine::readFarWord(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(readFar(segment, offset) | readFar(segment, static_cast<uint16_t>(offset + 1)) << 8);
}

// ---- Keyboard and clock.

std::optional<Keystroke> Machine::readKey() {
    if (!beginCall(CallKind::keyboard))
        return std::nullopt;
    KeyPoll poll = input_->readKey();
    if (poll.state != KeyState::available) {
        record([&] { return "16.00 key -> end of input"; });
        endRun(RunEnd::keysSpent);
        return std::nullopt;
    }
    record([&] { return "16.00 key -> " + keyText(poll.keystroke); });
    return poll.keystroke;
}

std::optional<Keystroke> Machine::checkKey() {
    if (!beginCall(CallKind::keyboard))
        return std::nullopt;
    KeyPoll poll = input_->checkKey();
    switch (poll.state) {
    case KeyState::available:
        record([&] { return "16.01 check -> " + keyText(poll.keystroke); });
        return poll.keystroke;
    case KeyState::none:
        record([&] { return "16.01 check -> none"; });
        return std::nullopt;
    case KeyState::inputEnded:
        break;
    }
    record([&] { return "16.01 check -> end of input"; });
    endRun(RunEnd::keysSpent);
    return std::nullopt;
}

uint32_t Machine::readTickCount() {
    if (!beginCall())
        return 0;
    std::optional<uint32_t> ticks = input_->readTickCount();
    if (!ticks) {
        fail("the clock was read on and on after the input had ended, without a key check");
        return 0;
    }
    record([&] { return "1A.00 ticks -> " + bareHexLong(*ticks); });
    return *ticks;
}

// ---- Ports.

uint8_t Machine::readPort(uint16_t port) {
    if (!beginCall())
        return 0xFF;
    if (port != statusPort()) {
        fail("port " + bareHexWord(port) + " read in video mode " + bareHexByte(videoMode_) + ": not served");
        return 0xFF;
    }
    // Bit 0 is set while the display is in a retrace interval.
    const RetraceTiming& timing = retraceTiming_;
    // Counts reads around a cycle of retraceReads + displayReads, the retrace part first; starting
    // in the display skips that part. With 2 and 3 the phases run 2, 3, 4, 0, 1, so bit 0 reads 0,
    // 0, 0, 1, 1.
    uint32_t phase = (statusReads_++ + (timing.startsInRetrace ? 0 : timing.retraceReads)) %
                     (timing.retraceReads + timing.displayReads);
    auto value = static_cast<uint8_t>(phase < timing.retraceReads ? 1 : 0);
    record([&] { return "port " + bareHexWord(port).substr(1) + " -> " + bareHexByte(value); });
    return value;
}

void Machine::setRetraceTiming(RetraceTiming timing) {
    // A length of 0 would leave the bit unchanging, so a wait for one of its edges would not end;
    // both at 0 would make the cycle in readPort a division by 0.
    timing.retraceReads = std::max<uint32_t>(timing.retraceReads, 1);
    timing.displayReads = std::max<uint32_t>(timing.displayReads, 1);
    retraceTiming_ = timing;
}

// ---- The end of a run.

bool Machine::beginCall(CallKind kind) {
    if (!running())
        return false;
    // Tested after counting, so a limit of 5 serves five calls and the sixth ends the run.
    if (++serviceCalls_ > serviceCallLimit_) {
        failPastLimit(serviceCallLimit_, "");
        return false;
    }
    if (kind == CallKind::keyboard) {
        callsWithoutKeyboard_ = 0;
    } else if (++callsWithoutKeyboard_ > callsWithoutKeyboardLimit_) {
        failPastLimit(callsWithoutKeyboardLimit_, " without reading or checking the keyboard");
        return false;
    }
    trace_.count(kind);
    if (kind != CallKind::other && onKeyboardOrScroll)
        onKeyboardOrScroll(*this, kind);
    // The watcher may have ended the run, by endByReader for one; the call is then counted but not
    // served.
    return running();
}

// Apart from beginCall, which every call goes through, so that its frame holds no text.
void Machine::failPastLimit(uint64_t limit, const char* calls) {
    fail("the program made more than " + std::to_string(limit) + " service calls" + calls);
}

void Machine::endRun(RunEnd end) {
    if (running())
        runEnd_ = end;
}

void Machine::endByReader(const std::string& reason) {
    if (!running())
        return;
    record([&] { return "ended by the reader: " + reason; });
    runEnd_ = RunEnd::keysSpent;
}

// Later faults change nothing: when both bytes of a far word are unmapped, fail is called twice
// and the first address stays in the reason.
void Machine::fail(const std::string& reason) {
    if (!running())
        return;
    record([&] { return "fault: " + reason; });
    faultReason_ = reason;
    runEnd_ = RunEnd::fault;
}

// ---- The screen for tests.

std::string Machine::screenRow(int row) const {
    std::string text;
    for (int column = 0; column < screenColumns; ++column) {
        uint8_t character = cellCharacter(row, column);
        text += static_cast<char>(character == 0 ? blankCharacter : character);
    }
    return text;
}

std::string Machine::attributeRow(int row) const {
    std::string text;
    int column = 0;
    while (column < screenColumns) {
        uint8_t attribute = cellAttribute(row, column);
        int runEnd = column;
        // The bound is tested first, as column 80 would be the next row's first cell. The loop
        // passes at least the cell it starts on, so the outer loop moves on.
        while (runEnd < screenColumns && cellAttribute(row, runEnd) == attribute)
            ++runEnd;
        if (!text.empty())
            text += ' ';
        text += bareHexByte(attribute) + "*" + std::to_string(runEnd - column);
        column = runEnd;
    }
    return text;
}

// Two bytes per cell, character then attribute: row 1, column 2 is at (80 + 2) * 2 = 164, its
// attribute at 165. The caller keeps row within 0 to 24 and column within 0 to 79.
uint8_t Machine::cellCharacter(int row, int column) const {
    return video_[static_cast<size_t>((row * screenColumns + column) * 2)];
}

uint8_t Machine::cellAttribute(int row, int column) const {
    return video_[static_cast<size_t>((row * screenColumns + column) * 2 + 1)];
}

}  // namespace lectern::pc

#pragma once
// The emulated PC: one model of the machine that the native core, the x86 runner and the terminal
// front end all drive. Video memory and BIOS state are bytes, as on the real machine; every service
// call is recorded in the trace, so two runs can be compared call by call.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/services.h"

namespace lectern::pc {

// Where the program's segment and its environment sit; the native core and the x86 runner use the
// same numbers so that the segments the program writes into its EXEC block agree.
constexpr uint16_t programSegmentNumber = 0x1000;
constexpr uint16_t environmentSegmentNumber = 0x0E00;  // 4 KiB below the program's segment
constexpr int environmentSize = 0x1000;
constexpr uint16_t colourVideoSegment = 0xB800;
constexpr uint16_t monoVideoSegment = 0xB000;
constexpr uint16_t colourStatusPort = 0x3DA;
constexpr uint16_t monoStatusPort = 0x3BA;
constexpr int screenRows = 25;
constexpr int screenColumns = 80;
constexpr int videoMemorySize = 0x8000;

// Clock resolution: every poll of the clock or the keyboard advances time by one sixteenth of a tick,
// so busy-polling code moves time on identically on both targets.
constexpr uint32_t pollsPerTick = 16;

// A keystroke of a key script, due at a tick: it is not seen before the clock reaches that tick.
struct ScriptedKey {
    Keystroke keystroke;
    uint32_t dueTick = 0;
};

// A DOS EXEC the program made.
struct ExecRecord {
    std::string programPath;
    std::vector<uint8_t> commandTail;  // count byte, text, CR
    std::array<uint16_t, 7> parameterBlock{};
};

// Why a run ended.
enum class RunEnd { running, exited, keysSpent, fault };

// Files and devices as DOS sees them. Tests use the in-memory one; the terminal front end supplies
// one over the host's files.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual std::optional<uint16_t> create(const std::string& name) = 0;  // empties an existing file
    virtual std::optional<uint16_t> open(const std::string& name) = 0;    // read and write, from the start
    virtual void write(uint16_t handle, const std::vector<uint8_t>& bytes) = 0;
    virtual void close(uint16_t handle) = 0;
};

// An in-memory file system with devices; files written keep their bytes for the test to read.
class VirtualFileSystem : public FileSystem {
public:
    std::optional<uint16_t> create(const std::string& name) override;
    std::optional<uint16_t> open(const std::string& name) override;
    void write(uint16_t handle, const std::vector<uint8_t>& bytes) override;
    void close(uint16_t handle) override;

    std::map<std::string, std::vector<uint8_t>> files;      // by upper-case name
    std::map<std::string, std::vector<uint8_t>> devices;    // LPT1, LPT2, PRN: what was sent to them
    std::vector<std::string> readOnly;                      // names that create refuses (open still works)
    std::vector<std::string> refused;                       // names that create and open both refuse
private:
    struct OpenFile { std::string name; bool device; size_t position; };
    std::map<uint16_t, OpenFile> open_;
    uint16_t nextHandle_ = 5;
};

class Machine {
public:
    Machine();

    // ---- Set-up.
    void setVideoMode(uint8_t mode);            // clears the screen as a mode set does
    void setEnvironment(const std::vector<std::string>& variables);  // "COMSPEC=C:\\COMMAND.COM", ...
    void setKeys(std::vector<ScriptedKey> keys, std::optional<uint32_t> endTick = std::nullopt);
    void setFileSystem(FileSystem* fileSystem); // not owned; the virtual one by default
    // Output a DOS command run through EXEC leaves on the screen (a test's stand-in for the command).
    std::function<void(Machine&, const ExecRecord&)> onExec;

    // ---- Memory.
    std::array<uint8_t, 65536>& programMemory() { return programMemory_; }
    uint8_t readFar(uint16_t segment, uint16_t offset) const;
    void writeFarWord(uint16_t segment, uint16_t offset, uint16_t value);
    std::array<uint8_t, videoMemorySize>& videoMemory() { return video_; }
    std::array<uint8_t, environmentSize>& environmentMemory() { return environment_; }
    uint16_t videoSegment() const { return videoMode_ == 7 ? monoVideoSegment : colourVideoSegment; }

    // ---- BIOS video, INT 10h.
    uint8_t readVideoMode();
    void setCursor(uint8_t row, uint8_t column);
    CursorPosition readCursor();
    void scrollUp(const ScrollRequest& request);
    void scrollDown(const ScrollRequest& request);
    void writeCharacter(uint8_t character, uint8_t attribute, uint16_t count);
    void teletype(uint8_t character);

    // ---- BIOS keyboard and clock. An empty result means the key script is spent: the run ends.
    std::optional<Keystroke> readKey();
    std::optional<std::optional<Keystroke>> checkKey();
    uint32_t readTickCount();
    uint32_t currentTick() const;

    // ---- Ports.
    uint8_t readPort(uint16_t port);

    // ---- DOS, INT 21h and INT 20h. Texts and names are read from program memory.
    void writeString(uint16_t textOffset);
    std::optional<uint16_t> createFile(uint16_t nameOffset);
    std::optional<uint16_t> openFile(uint16_t nameOffset);
    void writeFile(uint16_t handle, uint16_t bufferOffset, uint16_t byteCount);
    void closeFile(uint16_t handle);
    void resizeMemory(uint16_t paragraphs);
    void execute(uint16_t pathSegment, uint16_t pathOffset, uint16_t parameterBlockOffset);
    void exit(uint8_t code);

    // ---- Results.
    RunEnd runEnd() const { return runEnd_; }
    void fail(const std::string& reason);       // a fault the model cannot serve: ends the run
    const std::string& faultReason() const { return faultReason_; }
    std::optional<uint8_t> exitCode() const { return exitCode_; }
    const std::vector<std::string>& trace() const { return trace_; }
    const std::vector<ExecRecord>& execs() const { return execs_; }
    const std::vector<uint8_t>& standardOutput() const { return standardOutput_; }
    VirtualFileSystem& virtualFiles() { return virtualFiles_; }
    uint16_t memoryBlockParagraphs() const { return memoryBlockParagraphs_; }

    // The screen as text rows (code page 437 bytes, NUL as blank) and attribute rows (two hex digits
    // a cell), for assertions that read well.
    std::string screenRow(int row) const;
    std::string attributeRow(int row) const;
    uint8_t cellCharacter(int row, int column) const;
    uint8_t cellAttribute(int row, int column) const;

private:
    void record(std::string entry);
    void advancePoll();
    void putCell(int row, int column, uint8_t character, uint8_t attribute);
    void putCharacterKeepingAttribute(int row, int column, uint8_t character);
    std::string readName(uint16_t offset) const;

    std::array<uint8_t, 65536> programMemory_{};
    std::array<uint8_t, environmentSize> environment_{};
    std::array<uint8_t, videoMemorySize> video_{};
    uint8_t videoMode_ = 3;
    CursorPosition cursor_{0, 0};
    std::vector<ScriptedKey> keys_;
    size_t nextKey_ = 0;
    std::optional<uint32_t> endTick_;
    uint64_t polls_ = 0;                        // the clock, in sixteenths of a tick
    uint8_t portToggle_ = 0;
    FileSystem* fileSystem_ = nullptr;
    VirtualFileSystem virtualFiles_;
    std::vector<std::string> trace_;
    std::vector<ExecRecord> execs_;
    std::vector<uint8_t> standardOutput_;
    uint16_t memoryBlockParagraphs_ = 0xFFFF;
    RunEnd runEnd_ = RunEnd::running;
    std::string faultReason_;
    std::optional<uint8_t> exitCode_;
};

}  // namespace lectern::pc

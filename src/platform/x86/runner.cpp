// The x86 runner: one unicorn engine per run, the machine's buffers mapped as guest memory, and the
// hooks that turn interrupts, port reads, stray memory accesses, the stack and the instruction count
// into calls on the machine or the end of the run.

#include "platform/x86/runner.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/hex_text.h"
#include "image/mz_header.h"
#include "platform/pc/program_loader.h"
#include "platform/x86/cpu_registers.h"
#include "platform/x86/entry_checks.h"
#include "platform/x86/guest_registers.h"
#include "platform/x86/interrupt_services.h"

namespace lectern::x86 {
namespace {

constexpr uint64_t noStopAddress = 0xFFFFFFFF;  // above all real-mode memory: the run never stops there
constexpr uint8_t intOpcode = 0xCD;
// unicorn 2.0.1 takes every guest store through its check for self-modifying code, and that check
// costs more the more translated blocks the written page holds (bench/store_cost.cpp). The program's
// segment is placed so that the viewer's variables and stack have a page without its code (see
// pc::programSegmentNumber), but the code that starts the program does run there: the entry stub
// after the PSP, and the start-up code that crosses into the next page. Their translations are
// dropped at the first service call, when they have done their work (a program that runs them again
// has them made again), and every so many calls after, so that what a long run translates does not
// pile up either; the first drop takes about a quarter off a key with direct video output, which
// makes too few calls for the periodic ones. Measured by bench/runner_speed.cpp: 256 to 4096 calls
// between drops do about as well.
constexpr uint32_t interruptsBetweenTranslationFlushes = 1024;
constexpr uint8_t int3Opcode = 0xCC;
// How often a run looks at the clock to see whether the reader is to be asked, in blocks, and how
// often it asks.
constexpr uint32_t blocksBetweenClockLooks = 4096;
constexpr std::chrono::milliseconds timeBetweenReaderPolls{20};

struct EngineCloser {
    void operator()(uc_engine* engine) const { uc_close(engine); }
};
using Engine = std::unique_ptr<uc_engine, EngineCloser>;

class Session {
public:
    Session(pc::Machine& machine, const RunOptions& options) : machine_(machine), options_(options) {}

    RunResult run(const pc::LoadedProgram& program);

private:
    // ---- Set-up.
    bool open();
    bool mapMemory();
    bool addHooks();
    void setStartRegisters(const pc::LoadedProgram& program);

    // ---- Hooks.
    static void onBlock(uc_engine* engine, uint64_t address, uint32_t size, void* session);
    static void onInstruction(uc_engine* engine, uint64_t address, uint32_t size, void* session);
    static void onInterrupt(uc_engine* engine, uint32_t number, void* session);
    static uint32_t onPortInput(uc_engine* engine, uint32_t port, int size, void* session);
    static void onPortOutput(uc_engine* engine, uint32_t port, int size, uint32_t value, void* session);
    static bool onInvalidMemory(uc_engine* engine, uc_mem_type type, uint64_t address, int size, int64_t value,
                                void* session);

    // ---- Work of the hooks.
    void failMemoryAccess(const char* access, uint64_t address, int size);
    bool fetchInsideProgram(uint64_t address);
    uint32_t blockInstructions(uint64_t address, uint32_t size);
    void countInstructions(uint64_t count);
    void pollReader();
    void watchStack();
    void serve(uint8_t number);
    void flushTranslationsNowAndThen();
    std::optional<uint16_t> issuingInstruction(uint8_t number, const CpuRegisters& registers);
    void noteTraceLines();
    void stopIfEnded();
    void fail(const std::string& reason);
    void failWithinBlock(const std::string& reason);
    void stopWithFault(const std::string& message);
    std::string here();
    void finish(uc_err error);

    pc::Machine& machine_;
    const RunOptions& options_;
    Engine engine_;
    uint64_t instructions_ = 0;
    uint16_t lowestStackPointer_ = 0xFFFF;
    bool stackWatchArmed_ = false;
    // One short of a flush, so that the first service call makes one (see
    // interruptsBetweenTranslationFlushes).
    uint32_t interruptsSinceFlush_ = interruptsBetweenTranslationFlushes - 1;
    uint32_t blocksSinceClockLook_ = 0;
    std::chrono::steady_clock::time_point lastReaderPoll_ = std::chrono::steady_clock::now();
    bool stackAwayForExecute_ = false;  // from EXEC until SP no longer holds what DOS left in it
    uint32_t codeAddress_ = 0;          // linear: the block or instruction the code hook last saw
    bool ipIsTheProgramsOwn_ = false;   // see here()
    // Instructions in each translated block, by start address and size in bytes; the recent ones
    // by the low bits of the address too, which spares the map's hashing at most blocks.
    struct KnownBlock {
        uint64_t key = 0;  // 0: none, as no block is both at address 0 and 0 bytes long
        uint32_t instructions = 0;
    };
    static constexpr size_t recentBlockSlots = 4096;
    std::vector<KnownBlock> recentBlocks_ = std::vector<KnownBlock>(recentBlockSlots);
    std::unordered_map<uint64_t, uint32_t> blockInstructions_;
    std::vector<uint64_t> instructionsAtTraceLine_;
};

uint32_t linear(uint16_t segment, uint16_t offset) { return static_cast<uint32_t>(segment) * 16 + offset; }

Session* sessionOf(void* session) { return static_cast<Session*>(session); }

// The program's memory in linear addresses, its end excluded.
constexpr uint32_t programStart() { return pc::programSegmentNumber * 16u; }
constexpr uint32_t programEnd() { return programStart() + pc::programMemorySize; }

// ---- Set-up.

bool Session::open() {
    uc_engine* engine = nullptr;
    uc_err error = uc_open(UC_ARCH_X86, UC_MODE_16, &engine);
    if (error != UC_ERR_OK) {
        machine_.fail(std::string("the x86 emulator cannot start: ") + uc_strerror(error));
        return false;
    }
    engine_.reset(engine);
    return true;
}

// The machine's own buffers become the guest's memory, so the program's direct writes and the
// machine's services change the same bytes. Nothing else is mapped: the interrupt vectors and the
// BIOS data area are not read by a program whose interrupts the machine serves, and a stray access
// anywhere is a fault, but for one margin: unicorn maps whole pages, and the program's memory starts
// and ends inside one, so the rest of those two pages is mapped with it (bytes of no memory of the
// emulated PC, that nothing else reads). Code is never run from there: the code hook makes a fetch
// there the fault. Reads and writes there go unremarked; a hook on them would cost every access
// and, in unicorn 2.0.1, corrupts IP on a far return.
bool Session::mapMemory() {
    struct Region {
        uint32_t address;
        size_t size;
        uint8_t* bytes;
        uint32_t permissions;
    };
    const std::array<Region, 3> regions = {{
        {pc::programPagesAddress, pc::programPagesSize, machine_.programPages(), UC_PROT_ALL},
        {linear(pc::environmentSegmentNumber, 0), machine_.environmentMemory().size(),
         machine_.environmentMemory().data(), UC_PROT_READ | UC_PROT_WRITE},
        {linear(machine_.videoSegment(), 0), machine_.videoMemory().size(), machine_.videoMemory().data(),
         UC_PROT_READ | UC_PROT_WRITE},
    }};
    for (const Region& region : regions) {
        uc_err error = uc_mem_map_ptr(engine_.get(), region.address, region.size, region.permissions, region.bytes);
        if (error != UC_ERR_OK) {
            machine_.fail("the x86 emulator cannot map memory at " + assemblerHexLinear(region.address) + ": " +
                          uc_strerror(error));
            return false;
        }
    }
    return true;
}

bool Session::addHooks() {
    uc_engine* engine = engine_.get();
    uc_hook hook = 0;
    bool everyInstruction = options_.granularity == Granularity::instructions;
    uc_err errors[] = {
        everyInstruction ? uc_hook_add(engine, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(onInstruction), this, 1, 0)
                         : uc_hook_add(engine, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(onBlock), this, 1, 0),
        uc_hook_add(engine, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(onInterrupt), this, 1, 0),
        uc_hook_add(engine, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(onPortInput), this, 1, 0, UC_X86_INS_IN),
        uc_hook_add(engine, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(onPortOutput), this, 1, 0, UC_X86_INS_OUT),
        uc_hook_add(engine, &hook, UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(onInvalidMemory), this, 1, 0),
    };
    for (uc_err error : errors) {
        if (error != UC_ERR_OK) {
            machine_.fail(std::string("the x86 emulator cannot hook the program: ") + uc_strerror(error));
            return false;
        }
    }
    return true;
}

// The registers DOS starts a program with. DS and ES hold the PSP; AL and AH say that both default
// FCBs name valid drives. DOS promises nothing else, so every other register, high halves included,
// starts out holding something a program must not rely on.
void Session::setStartRegisters(const pc::LoadedProgram& program) {
    CpuRegisters registers;
    registers.eax = 0xA5A50000;
    registers.ebx = 0xA5A5B0B0;
    registers.ecx = 0xA5A5C0C0;
    registers.edx = 0xA5A5D0D0;
    registers.esi = 0xA5A55151;
    registers.edi = 0xA5A5D1D1;
    registers.ebp = 0xA5A5B5B5;
    registers.esp = 0xA5A50000u | program.stackPointer;
    registers.cs = program.codeSegment;
    registers.ss = program.stackSegment;
    registers.ds = program.pspSegment;
    registers.es = program.pspSegment;
    registers.eflags = interruptFlag | alwaysSetFlag;
    writeRegisters(engine_.get(), registers);
}

RunResult Session::run(const pc::LoadedProgram& program) {
    instructionsAtTraceLine_.assign(machine_.trace().size(), 0);
    if (open() && mapMemory() && addHooks()) {
        setStartRegisters(program);
        // In 16-bit mode unicorn takes the start as a linear address and derives IP from CS.
        uc_err stopped =
            uc_emu_start(engine_.get(), linear(program.codeSegment, program.instructionPointer), noStopAddress, 0, 0);
        ipIsTheProgramsOwn_ = true;
        finish(stopped);
    }
    noteTraceLines();
    RunResult result;
    result.end = machine_.runEnd();
    result.exitCode = machine_.exitCode();
    result.faultReason = machine_.faultReason();
    result.instructions = instructions_;
    result.lowestStackPointer = lowestStackPointer_;
    result.instructionsAtTraceLine = std::move(instructionsAtTraceLine_);
    return result;
}

// Why the engine stopped, when no hook has said so already.
void Session::finish(uc_err error) {
    if (!machine_.running())
        return;
    if (error == UC_ERR_OK)
        fail("the program stopped without ending its run (a HLT)");
    else if (error == UC_ERR_INSN_INVALID)
        fail("an invalid instruction");
    else
        fail(std::string("the x86 emulator stopped: ") + uc_strerror(error));
}

// ---- Hooks.

void Session::onBlock(uc_engine*, uint64_t address, uint32_t size, void* session) {
    Session& self = *sessionOf(session);
    self.codeAddress_ = static_cast<uint32_t>(address);
    if (!self.fetchInsideProgram(address))
        return;
    self.countInstructions(self.blockInstructions(address, size));
    self.watchStack();
    self.pollReader();
}

void Session::onInstruction(uc_engine*, uint64_t address, uint32_t, void* session) {
    Session& self = *sessionOf(session);
    self.codeAddress_ = static_cast<uint32_t>(address);
    if (!self.fetchInsideProgram(address))
        return;
    self.countInstructions(1);
    self.watchStack();
    self.pollReader();
}

void Session::onInterrupt(uc_engine*, uint32_t number, void* session) {
    Session& self = *sessionOf(session);
    self.ipIsTheProgramsOwn_ = true;
    self.serve(static_cast<uint8_t>(number));
    self.ipIsTheProgramsOwn_ = false;
}

uint32_t Session::onPortInput(uc_engine*, uint32_t port, int size, void* session) {
    Session& self = *sessionOf(session);
    if (size != 1) {
        self.failWithinBlock("a " + std::to_string(size * 8) + "-bit read of port " +
                             assemblerHexWord(static_cast<uint16_t>(port)) + "; only byte reads are modelled");
        return 0xFFFFFFFF;
    }
    uint8_t value = self.machine_.readPort(static_cast<uint16_t>(port));
    self.noteTraceLines();
    self.stopIfEnded();
    return value;
}

void Session::onPortOutput(uc_engine*, uint32_t port, int, uint32_t value, void* session) {
    sessionOf(session)->failWithinBlock("output of " + assemblerHexWord(static_cast<uint16_t>(value)) + " to port " +
                                        assemblerHexWord(static_cast<uint16_t>(port)) +
                                        " is not served by the emulated PC");
}

bool Session::onInvalidMemory(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t, void* session) {
    const char* access = "access";
    if (type == UC_MEM_READ_UNMAPPED || type == UC_MEM_READ_PROT)
        access = "read";
    else if (type == UC_MEM_WRITE_UNMAPPED || type == UC_MEM_WRITE_PROT)
        access = "write";
    else if (type == UC_MEM_FETCH_UNMAPPED || type == UC_MEM_FETCH_PROT)
        access = "instruction fetch";
    sessionOf(session)->failMemoryAccess(access, address, size);
    return false;
}

// ---- Work of the hooks.

void Session::failMemoryAccess(const char* access, uint64_t address, int size) {
    failWithinBlock("memory fault: " + std::to_string(size) + "-byte " + access + " at linear address " +
                    assemblerHexLinear(static_cast<uint32_t>(address)) + ", where the emulated PC has no memory,");
}

// Code runs only from the program's memory; the pages around it are mapped executable with it, so
// the hook that sees each block (or instruction) before it runs turns a start there into the fault.
// (A block cannot run on past the end: IP stays within the program's segment.)
bool Session::fetchInsideProgram(uint64_t address) {
    if (address >= programStart() && address < programEnd())
        return true;
    if (machine_.running())
        failMemoryAccess("instruction fetch", address, 1);
    return false;
}

// unicorn reports a block's size in bytes; how many instructions that is, it tells once per block.
uint32_t Session::blockInstructions(uint64_t address, uint32_t size) {
    uint64_t key = address << 16 | size;
    KnownBlock& recent = recentBlocks_[address % recentBlockSlots];
    if (recent.key == key)
        return recent.instructions;
    auto known = blockInstructions_.find(key);
    uint32_t count = 0;
    if (known != blockInstructions_.end()) {
        count = known->second;
    } else {
        uc_tb block{};
        count = uc_ctl_request_cache(engine_.get(), address, &block) == UC_ERR_OK ? block.icount : 1;
        blockInstructions_.emplace(key, count);
    }
    recent = KnownBlock{key, count};
    return count;
}

void Session::countInstructions(uint64_t count) {
    instructions_ += count;
    if (instructions_ > options_.instructionBudget && machine_.running())
        fail("the instruction budget of " + std::to_string(options_.instructionBudget) + " is spent");
}

// A signal's flag is a load per block; the clock is looked at only every so many blocks.
void Session::pollReader() {
    if (!options_.readerEndsRun)
        return;
    bool flagged = options_.endRequestFlag && *options_.endRequestFlag;
    if (!flagged) {
        if (++blocksSinceClockLook_ < blocksBetweenClockLooks)
            return;
        blocksSinceClockLook_ = 0;
        auto now = std::chrono::steady_clock::now();
        if (now - lastReaderPoll_ < timeBetweenReaderPolls)
            return;
        lastReaderPoll_ = now;
    }
    if (machine_.running() && options_.readerEndsRun()) {
        machine_.endByReader("while the program ran at " + here());
        uc_emu_stop(engine_.get());
    }
}

// The stack is watched while SS is the program's own segment. DOS comes back from EXEC with SS and
// SP changed, and the program loads them back one after the other; in between, at a block boundary,
// SS can already be the program's while SP still holds what DOS left.
void Session::watchStack() {
    StackRegisters stack = readStackRegisters(engine_.get());
    if (stack.ss != pc::programSegmentNumber)
        return;
    uint16_t pointer = stack.sp;
    if (stackAwayForExecute_) {
        if (pointer == stackPointerAfterExecute)
            return;
        stackAwayForExecute_ = false;
    }
    lowestStackPointer_ = std::min(lowestStackPointer_, pointer);
    if (!options_.stackArea)
        return;
    const StackArea& area = *options_.stackArea;
    bool inside = pointer >= area.lowest && pointer <= area.top;
    if (inside)
        stackWatchArmed_ = true;
    else if (stackWatchArmed_ && machine_.running())
        fail("the stack left its area " + assemblerHexWord(area.lowest) + " to " + assemblerHexWord(area.top) +
             ": SP is " + assemblerHexWord(pointer));
}

void Session::serve(uint8_t number) {
    if (!machine_.running()) {
        uc_emu_stop(engine_.get());
        return;
    }
    if (options_.granularity == Granularity::blocks)
        watchStack();
    const CpuRegisters issued = readRegisters(engine_.get());
    CpuRegisters registers = issued;
    bool execute = number == 0x21 && highByte(registers.eax) == 0x4B;
    std::optional<uint16_t> issuedAt = issuingInstruction(number, registers);
    if (!issuedAt) {
        fail("processor exception " + assemblerHexByte(number));
        return;
    }
    Result<Nothing> served = serveInterrupt(machine_, number, registers);
    if (!served) {
        stopWithFault(served.error().fault + ", issued at " + farAddress(registers.cs, *issuedAt));
        return;
    }
    writeChangedRegisters(engine_.get(), issued, registers);
    if (execute)
        stackAwayForExecute_ = true;
    noteTraceLines();
    stopIfEnded();
    flushTranslationsNowAndThen();
}

// An INT ends its translated block, so no translation of the program is running while its hook does.
void Session::flushTranslationsNowAndThen() {
    if (++interruptsSinceFlush_ < interruptsBetweenTranslationFlushes)
        return;
    interruptsSinceFlush_ = 0;
    uint32_t start = linear(pc::programSegmentNumber, 0);
    uc_ctl_remove_cache(engine_.get(), start, start + pc::programMemorySize);
}

// When the hook runs, IP is past an INT instruction, or still at an instruction that raised a
// processor exception; the bytes before IP tell the two apart.
// The machine's own memory is the guest's, so the bytes are read there rather than through unicorn.
std::optional<uint16_t> Session::issuingInstruction(uint8_t number, const CpuRegisters& registers) {
    uint32_t address = linear(registers.cs, registers.ip);
    if (address < 2)
        return std::nullopt;
    const uint8_t* first = machine_.memoryAt(address - 2);
    const uint8_t* second = machine_.memoryAt(address - 1);
    if (!first || !second)
        return std::nullopt;
    if (*first == intOpcode && *second == number)
        return static_cast<uint16_t>(registers.ip - 2);
    if (number == 3 && *second == int3Opcode)
        return static_cast<uint16_t>(registers.ip - 1);
    return std::nullopt;
}

void Session::noteTraceLines() {
    size_t lines = machine_.trace().size();
    if (instructionsAtTraceLine_.size() < lines)
        instructionsAtTraceLine_.resize(lines, instructions_);
}

void Session::stopIfEnded() {
    if (!machine_.running())
        uc_emu_stop(engine_.get());
}

// A fault found at the current instruction, or at the start of a block when the runner looks only
// there.
void Session::fail(const std::string& reason) { stopWithFault(reason + " at " + here()); }

// A fault an instruction inside a block raised: unicorn keeps IP at the start of the block unless
// it follows every instruction.
void Session::failWithinBlock(const std::string& reason) {
    if (options_.granularity == Granularity::instructions)
        fail(reason);
    else
        stopWithFault(reason + " in the block at " + here());
}

void Session::stopWithFault(const std::string& message) {
    machine_.fail(message);
    uc_emu_stop(engine_.get());
}

// Where the program is, as CS:IP. While a service call is served and once the run is over, unicorn's
// IP is the program's own. In the hooks that see code, memory and ports, unicorn 2.0.1 leaves in IP
// the linear address of the block (or instruction) instead of its offset from CS's base, which reads
// right only when that base is a multiple of 64 KiB: there the place is the one the code hook last
// saw.
std::string Session::here() {
    uint16_t segment = readRegister(engine_.get(), UC_X86_REG_CS);
    if (ipIsTheProgramsOwn_)
        return farAddress(segment, readRegister(engine_.get(), UC_X86_REG_IP));
    return farAddress(segment, static_cast<uint16_t>(codeAddress_ - linear(segment, 0)));
}

// Loading fails before the engine exists: the machine records the fault and nothing runs.
std::optional<pc::LoadedProgram> load(pc::Machine& machine, const std::vector<uint8_t>& executable) {
    Result<pc::LoadedProgram> loaded = pc::loadExecutable(machine, executable);
    if (!loaded) {
        machine.fail("cannot run the program: " + loaded.error().fault);
        return std::nullopt;
    }
    Result<Nothing> entry = checkEntry(loaded.value(), decodeHeader(executable.data()).minimumExtraParagraphs);
    if (!entry) {
        machine.fail("cannot run the program: " + entry.error().fault);
        return std::nullopt;
    }
    return loaded.value();
}

}  // namespace

RunResult runExecutable(pc::Machine& machine, const std::vector<uint8_t>& executable, const RunOptions& options) {
    if (std::optional<pc::LoadedProgram> program = load(machine, executable))
        return Session(machine, options).run(*program);
    RunResult refused;
    refused.end = machine.runEnd();
    refused.faultReason = machine.faultReason();
    refused.instructionsAtTraceLine.assign(machine.trace().size(), 0);
    return refused;
}

}  // namespace lectern::x86

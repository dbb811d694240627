// The x86 runner on small DOS programs written for it: loading, every service, EXEC, and the faults
// that end a run.

#include <gtest/gtest.h>

#include <cstring>

#include "base/hex_text.h"
#include "platform/pc/program_loader.h"
#include "platform/x86/runner.h"
#include "x86_fixture.h"

namespace lectern::x86 {
namespace {

using testing::longAt;
using testing::offsetOf;
using testing::setWordAt;
using testing::testProgram;
using testing::wordAt;

// The tests run small DOS programs that store what they find at a fixed offset in their segment,
// where the test reads it back from the machine's memory. Loading tests alter header fields, the
// service tests replay the program's calls on a second machine and compare the two, and the fault
// tests pick a case by patching one byte of the program before it runs.
constexpr uint16_t programSegment = pc::programSegmentNumber;
constexpr uint16_t resultsOffset = 0x0100;  // where the test programs keep what they found
// Bits 0 and 6 of the FLAGS word, as the programs saved it after a call: DOS reports failure in
// carry, and the BIOS key check sets zero when no key waits.
constexpr uint32_t carry = 0x0001;
constexpr uint32_t zero = 0x0040;

// Header fields by file offset.
constexpr size_t minimumExtraField = 0x0A;
constexpr size_t stackSegmentField = 0x0E;
constexpr size_t instructionPointerField = 0x14;
constexpr size_t codeSegmentField = 0x16;

// ---- Loading.

TEST(X86Load, StartsAtTheHeadersEntryWithDataSegmentsAtThePspAndItsEnvironment) {
    std::vector<uint8_t> program = testProgram("load_state");
    pc::Machine machine;
    RunResult result = runExecutable(machine, program);

    ASSERT_EQ(result.end, pc::RunEnd::exited) << result.faultReason;
    EXPECT_EQ(result.exitCode, 0x2A);
    // The header's CS is 0000h and SS 0100h, relative to the load segment PSP + 10h.
    EXPECT_EQ(wordAt(machine, resultsOffset + 0), programSegment + 0x10) << "CS";
    // The entry offset is read from the header and not written out here, but the refusal cases
    // below spell out 0016h and the initial SP 0200h, so they must follow if load_state changes.
    EXPECT_EQ(wordAt(machine, resultsOffset + 2), wordAt(program, instructionPointerField)) << "IP";
    EXPECT_EQ(wordAt(machine, resultsOffset + 4), programSegment) << "DS";
    EXPECT_EQ(wordAt(machine, resultsOffset + 6), programSegment) << "ES";
    // 0100h from the header plus the 10h paragraphs of the PSP gives PSP + 110h.
    EXPECT_EQ(wordAt(machine, resultsOffset + 8), programSegment + 0x110) << "SS";
    EXPECT_EQ(wordAt(machine, resultsOffset + 10), 0x0200) << "SP";
    EXPECT_EQ(wordAt(machine, resultsOffset + 12), pc::environmentSegmentNumber) << "environment segment at PSP:2Ch";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&machine.programMemory()[resultsOffset + 14]), 8), "COMSPEC=");
}

// One word of a good header is overwritten: the value goes in at the file offset in field, and the
// fault text must appear within the reason.
struct HeaderCase {
    const char* name;
    size_t field;
    uint16_t value;
    std::string fault;
};

// A segment of the header as the loader makes it: relative to the load segment, PSP + 10h.
std::string loadedSegment(uint16_t relative) {
    // For a relative segment of 2000h this is the PSP's segment + 2010h, in the bare hex form the
    // loader's messages use.
    return bareHexWord(static_cast<uint16_t>(programSegment + 0x10 + relative));
}
const std::string atThePsp = " lies outside the 64 KiB at the PSP " + assemblerHexWord(programSegment);

class X86HeaderRefusal : public ::testing::TestWithParam<HeaderCase> {};

// Zero instructions proves that the loader refused the program before the processor started. The
// result and the machine must give the same reason, so a caller may read either.
TEST_P(X86HeaderRefusal, EndsTheRunBeforeAnyInstructionAndSaysWhy) {
    std::vector<uint8_t> program = testProgram("load_state");
    setWordAt(program, GetParam().field, GetParam().value);
    pc::Machine machine;
    RunResult result = runExecutable(machine, program);

    EXPECT_EQ(result.end, pc::RunEnd::fault);
    EXPECT_NE(result.faultReason.find(GetParam().fault), std::string::npos) << result.faultReason;
    EXPECT_EQ(result.faultReason.rfind("cannot run the program: ", 0), 0u) << result.faultReason;
    EXPECT_EQ(result.instructions, 0u);
    EXPECT_EQ(result.faultReason, machine.faultReason());
}

// CS 2000h lies 128 KiB above the load segment and SS 1000h 64 KiB above it, both past the segment
// at the PSP. In the last case the header's SS 0100h stays as it is: the stack top is at 10h +
// 100h + 20h = 130h paragraphs from the PSP, far beyond the 16h that are asked for.
INSTANTIATE_TEST_SUITE_P(
    Headers, X86HeaderRefusal,
    ::testing::Values(HeaderCase{"NoSignature", 0x00, 0x5958, "no MZ signature"},
                      HeaderCase{"EntryOutsideTheSegment", codeSegmentField, 0x2000,
                                 "the entry point " + loadedSegment(0x2000) + ":0016" + atThePsp},
                      HeaderCase{"StackOutsideTheSegment", stackSegmentField, 0x1000,
                                 "the initial stack " + loadedSegment(0x1000) + ":0200" + atThePsp},
                      // The PSP's 10h paragraphs and the module's 6 are all that e_minalloc 0 asks for.
                      HeaderCase{"StackBeyondTheMinimumAllocation", minimumExtraField, 0x0000,
                                 "the initial stack " + loadedSegment(0x0100) +
                                     ":0200 lies beyond the 0016h paragraphs the header asks for at least"}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// ---- The services: the program and the same calls made on a machine directly.

struct __attribute__((packed)) ServiceResults {
    // The layout mirrors the block the program writes at resultsOffset, field for field, and is
    // filled by a plain memory copy. Packing rules out padding, and a field added or moved here
    // needs the same change in services.s.
    uint16_t modeAx, modeBx, cursorDx;
    uint16_t firstCheckFlags, firstCheckAx, firstReadAx, secondCheckFlags, secondReadAx;
    uint16_t ticksCx, ticksDx;
    uint8_t firstStatus, secondStatus;
    uint16_t stringAx, createFlags, createAx, writeFlags, writeAx, closeFlags, openFlags, openAx, resizeFlags;
};
// Nineteen words and the two status bytes, which share the twentieth word.
static_assert(sizeof(ServiceResults) == 40, "services.s keeps twenty words of results");

// SetUp runs the program on one machine and makes the same calls by hand on the other, so each
// test only compares. The calls must keep the program's order and arguments, because the traces
// are compared line by line.
class X86Services : public ::testing::Test {
protected:
    static constexpr Keystroke firstKey{'x', 0x2D};
    static constexpr Keystroke secondKey{'y', 0x15};

    void SetUp() override {
        std::vector<uint8_t> program = testProgram("services");
        for (pc::Machine* machine : {&emulated, &reference}) {
            // The first key is due at once and the second only later, so that the program's second
            // key check finds nothing while the read after it still gets a key.
            machine->setKeys({{firstKey, 0}, {secondKey, 40}}, 1000);
            // The refusal must be in place on both machines before any call, as it is what makes
            // the later open fail.
            machine->virtualFiles().refused.push_back("LOCKED.TXT");
        }
        result = runExecutable(emulated, program);
        std::memcpy(&results, &emulated.programMemory()[resultsOffset], sizeof results);

        // The reference machine has the program loaded, so that names and texts are at the same
        // offsets, and gets the program's calls straight from the test.
        ASSERT_TRUE(pc::loadExecutable(reference, program));
        // The offset is looked up in the loaded program, so the text may move within services.s
        // without a change here.
        uint16_t message = offsetOf(reference, "Hello\r\n$");
        reference.readVideoMode();
        reference.setCursor(5, 10);
        reference.readCursor();
        reference.scrollUp(ScrollRequest{1, 0x1E, 1, 0, 23, 79});
        reference.scrollDown(ScrollRequest{0, 0x17, 24, 0, 24, 79});
        reference.writeCharacter('A', 0x1E, 3);
        reference.teletype('B');
        // Check and read come in pairs: the first check sees the waiting key and the read takes
        // it; the second check comes before the next key is due, and the read after it delivers
        // that key.
        reference.checkKey();
        reference.readKey();
        reference.checkKey();
        reference.readKey();
        ticks = reference.readTickCount();
        // Two reads in a row, because the retrace bit is expected to differ between them.
        reference.readPort(0x3DA);
        reference.readPort(0x3DA);
        reference.writeString(programSegment, message);
        created = reference.createFile(programSegment, offsetOf(reference, "OUT.TXT"));
        // The handle comes from the create call, and the length of 5 writes Hello without the line
        // end and the '$'.
        reference.writeFile(created.value, programSegment, message, 5);
        reference.closeFile(created.value);
        // This open is expected to fail; its error code is later compared with what the program
        // found in AX.
        refusedOpen = reference.openFile(programSegment, offsetOf(reference, "LOCKED.TXT"), 0x02);
        reference.resizeMemory(programSegment, 0x0100);
        reference.exit(3);
    }

    pc::Machine emulated;
    pc::Machine reference;
    RunResult result;
    ServiceResults results{};
    uint32_t ticks = 0;
    pc::DosResult created;
    pc::DosResult refusedOpen;
};

// The trace shows that the calls agree in order and arguments; output, video memory, file contents
// and the block size show that their effects agree too. The 0100h paragraphs are the size asked
// for in the resize call.
TEST_F(X86Services, MakeTheSameMachineCallsAsTheNativeWrappers) {
    ASSERT_EQ(result.end, pc::RunEnd::exited) << result.faultReason;
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(emulated.trace(), reference.trace());
    EXPECT_EQ(emulated.standardOutput(), reference.standardOutput());
    EXPECT_EQ(emulated.videoMemory(), reference.videoMemory());
    EXPECT_EQ(emulated.virtualFiles().files["OUT.TXT"], std::vector<uint8_t>({'H', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(emulated.memoryBlockParagraphs(), 0x0100);
}

TEST_F(X86Services, ReturnTheirResultsInRegistersAndFlags) {
    ASSERT_EQ(result.end, pc::RunEnd::exited) << result.faultReason;
    // AH holds the column count, 50h = 80, and AL the mode.
    EXPECT_EQ(results.modeAx, 0x5003) << "80 columns, mode 3";
    EXPECT_EQ(results.modeBx >> 8, 0) << "active page";
    // DH is the row and DL the column, so the position (5, 10) set before reads back as 050Ah.
    EXPECT_EQ(results.cursorDx, 0x050A);

    EXPECT_FALSE(results.firstCheckFlags & zero) << "a key is waiting";
    // The scan code is in AH and the character in AL: 'x' is 78h with scan code 2Dh, which gives
    // 2D78h. The check leaves the key in place, so the read that follows returns the same word.
    EXPECT_EQ(results.firstCheckAx, firstKey.scanCode << 8 | firstKey.character);
    EXPECT_EQ(results.firstReadAx, firstKey.scanCode << 8 | firstKey.character);
    EXPECT_TRUE(results.secondCheckFlags & zero) << "the second key is not due yet";
    EXPECT_EQ(results.secondReadAx, secondKey.scanCode << 8 | secondKey.character);
    // The tick count comes back split, with its high word in CX and its low word in DX.
    EXPECT_EQ(static_cast<uint32_t>(results.ticksCx) << 16 | results.ticksDx, ticks);

    EXPECT_NE(results.firstStatus & 1, results.secondStatus & 1) << "the retrace bit alternates";
    // Printing a string leaves its terminator in AL.
    EXPECT_EQ(results.stringAx & 0xFF, '$');

    ASSERT_TRUE(created.ok());
    EXPECT_FALSE(results.createFlags & carry);
    EXPECT_EQ(results.createAx, created.value);
    EXPECT_FALSE(results.writeFlags & carry);
    EXPECT_EQ(results.writeAx, 5);
    EXPECT_FALSE(results.closeFlags & carry);
    // The reference must really have failed, or the error compared below would mean nothing.
    ASSERT_FALSE(refusedOpen.ok());
    EXPECT_TRUE(results.openFlags & carry);
    EXPECT_EQ(results.openAx, static_cast<uint16_t>(refusedOpen.error));
    EXPECT_FALSE(results.resizeFlags & carry);
}

// The counts run parallel to the trace, one for each line, and can never fall from one line to the
// next. The benchmark's cost per key rests on subtracting two of them.
TEST_F(X86Services, CountInstructionsUpToEachTraceLine) {
    ASSERT_EQ(result.instructionsAtTraceLine.size(), emulated.trace().size());
    EXPECT_GT(result.instructionsAtTraceLine.front(), 0u);
    EXPECT_TRUE(std::is_sorted(result.instructionsAtTraceLine.begin(), result.instructionsAtTraceLine.end()));
    EXPECT_EQ(result.instructionsAtTraceLine.back(), result.instructions) << "the exit is the last instruction";
}

// ---- EXEC.

struct RegisterSlot {
    // Where the program stores a register within its block of saved registers, and whether it
    // takes four bytes (wide) or two.
    const char* name;
    uint16_t offset;
    bool wide;
};
// Eight 32-bit registers take bytes 0 to 31 and five segment registers bytes 32 to 41. That makes
// 42 bytes, the distance from the block saved before the call to the one saved after it. CS and IP
// have no slot, since the program needs them to go on.
constexpr RegisterSlot execRegisters[] = {
    {"EAX", 0, true},  {"EBX", 4, true},  {"ECX", 8, true},  {"EDX", 12, true}, {"ESI", 16, true},
    {"EDI", 20, true}, {"EBP", 24, true}, {"ESP", 28, true}, {"DS", 32, false}, {"ES", 34, false},
    {"SS", 36, false}, {"FS", 38, false}, {"GS", 40, false},
};
constexpr uint16_t registersBefore = resultsOffset;
constexpr uint16_t registersAfter = resultsOffset + 42;

// Some versions of DOS preserve nothing but CS:IP across EXEC, so a program that relies on any
// other register must fail under the runner. The check therefore wants every listed register to
// differ after the call, SS and ESP included.
TEST(X86Exec, RunsTheCommandAndLeavesNoRegisterButCsAndIp) {
    pc::Machine machine;
    RunOptions options;
    options.stackArea = StackArea{0xFF00, 0xFFFE};  // the program's stack, watched but for the EXEC
    RunResult result = runExecutable(machine, testProgram("exec"), options);
    EXPECT_GE(result.lowestStackPointer, 0xFF00) << "what DOS left in SP is not the program's stack";

    ASSERT_EQ(result.end, pc::RunEnd::exited) << result.faultReason;
    EXPECT_EQ(result.exitCode, 0) << "the program went on after the call and restored its stack";
    ASSERT_EQ(machine.execs().size(), 1u);
    EXPECT_EQ(machine.execs()[0].programPath, "C:\\COMMAND.COM");
    EXPECT_EQ(machine.execs()[0].commandText(), "/C DIR");
    for (const RegisterSlot& slot : execRegisters) {
        // Segment registers are read as words: a 32-bit read would take in the neighbouring slot,
        // and a change there would hide a register that survived.
        uint32_t before =
            slot.wide ? longAt(machine, registersBefore + slot.offset) : wordAt(machine, registersBefore + slot.offset);
        uint32_t after =
            slot.wide ? longAt(machine, registersAfter + slot.offset) : wordAt(machine, registersAfter + slot.offset);
        EXPECT_NE(before, after) << slot.name << " survived EXEC";
    }
}

// ---- Faults.

enum class Site { none, programSegment };

// The case number selects the fault inside the program. With Site::programSegment the message must
// also name the address the program lists for that case; with Site::none only the text is checked.
struct FaultCase {
    const char* name;
    uint8_t caseNumber;
    std::string fault;
    Site site;
};

class X86Fault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(X86Fault, EndsTheRunWithAMessageNamingTheFaultAndWhere) {
    std::vector<uint8_t> program = testProgram("faults");
    program.at(0x40) = GetParam().caseNumber;  // PSP:0100h
    pc::Machine machine;
    RunOptions options;
    // The endless loop's expected message quotes this number, so the two change together.
    options.instructionBudget = 100'000;
    // The recursion case depends on this area: the first word pushed below 0800h leaves SP at
    // 07FEh, the value its message names.
    options.stackArea = StackArea{0x0800, 0x0900};
    options.granularity = Granularity::instructions;  // so that every fault names its own instruction
    RunResult result = runExecutable(machine, program, options);

    ASSERT_EQ(result.end, pc::RunEnd::fault);
    EXPECT_EQ(result.faultReason, machine.faultReason());
    EXPECT_NE(result.faultReason.find(GetParam().fault), std::string::npos) << result.faultReason;
    if (GetParam().site == Site::programSegment) {
        // The case byte and one more byte are followed by a table with one word for each case, the
        // offset of the faulting instruction. For case 2 the word is at 40h + 2 + 4 = 46h in the
        // file.
        uint16_t site = wordAt(program, 0x40 + 2 + 2 * GetParam().caseNumber);
        std::string where = bareHexWord(programSegment) + ":" + bareHexWord(site);
        EXPECT_NE(result.faultReason.find(where), std::string::npos) << result.faultReason << " lacks " << where;
    }
}

// The numbers run from 0 to 11 and index the tables in faults.s, so a new case needs an entry
// there too. A jump to unmapped memory faults while fetching at its target, so its message is
// checked for that address and not for a place in the program.
INSTANTIATE_TEST_SUITE_P(
    Programs, X86Fault,
    ::testing::Values(
        FaultCase{"UnservedInterrupt", 0, "INT 33h (AH = 12h) is not served by the emulated PC, issued at",
                  Site::programSegment},
        FaultCase{"UnservedFunction", 1, "INT 21h function 30h is not served by the emulated PC, issued at",
                  Site::programSegment},
        FaultCase{"UnmappedRead", 2,
                  "memory fault: 2-byte read at linear address 0D0010h, where the emulated PC has "
                  "no memory, at",
                  Site::programSegment},
        FaultCase{"UnmappedJump", 3, "memory fault: 1-byte instruction fetch at linear address 0D0000h", Site::none},
        FaultCase{"EndlessLoop", 4, "the instruction budget of 100000 is spent", Site::none},
        FaultCase{"RunawayRecursion", 5, "the stack left its area 0800h to 0900h: SP is 07FEh at",
                  Site::programSegment},
        FaultCase{"PortOutput", 6, "output of 000Eh to port 03D4h is not served by the emulated PC at",
                  Site::programSegment},
        FaultCase{"WordPortInput", 7, "a 16-bit read of port 03DAh; only byte reads are modelled at",
                  Site::programSegment},
        FaultCase{"Halt", 8, "the program stopped without ending its run", Site::none},
        FaultCase{"InvalidInstruction", 9, "an invalid instruction at", Site::programSegment},
        FaultCase{"DivisionByZero", 10, "processor exception 00h at", Site::programSegment},
        FaultCase{"JumpBelowTheProgram", 11,
                  "memory fault: 1-byte instruction fetch at linear address " +
                      assemblerHexLinear(pc::programSegmentNumber * 16u - 0x10) +
                      ", where the emulated PC has no memory",
                  Site::none}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Followed block by block, a fault inside a block is placed at the block's first instruction, which
// the case table of faults.s holds.
TEST(X86Fault, InsideABlockNamesTheBlockWhenFollowedByBlock) {
    std::vector<uint8_t> program = testProgram("faults");
    constexpr uint8_t unmappedRead = 2;
    program.at(0x40) = unmappedRead;
    pc::Machine machine;
    RunResult result = runExecutable(machine, program);

    ASSERT_EQ(result.end, pc::RunEnd::fault);
    // The table of block starts follows the table of instructions: 2 bytes and 12 words make 1Ah.
    // For case 2 the word is at 40h + 1Ah + 4 = 5Eh, so another fault case moves this table by two
    // bytes.
    std::string where = "in the block at " + bareHexWord(programSegment) + ":" +
                        bareHexWord(wordAt(program, 0x40 + 0x1A + 2 * unmappedRead));
    EXPECT_NE(result.faultReason.find(where), std::string::npos) << result.faultReason << " lacks " << where;
}

TEST(X86Budget, StopsWithinABlockOfTheBudget) {
    std::vector<uint8_t> program = testProgram("faults");
    program.at(0x40) = 4;  // the endless loop
    pc::Machine machine;
    RunOptions options;
    options.instructionBudget = 100'000;
    RunResult result = runExecutable(machine, program, options);

    EXPECT_EQ(result.end, pc::RunEnd::fault);
    // The run ends only once the count has passed the budget, and a block may carry it a few
    // instructions further, hence the margin of 8.
    EXPECT_GT(result.instructions, options.instructionBudget);
    EXPECT_LE(result.instructions, options.instructionBudget + 8);
}

// Following by block must not change what is counted or what the program does. Both machines get
// the same key script, since a different one would alter the calls and with them the trace.
TEST(X86Count, IsTheSameWhetherFollowedByBlockOrByInstruction) {
    std::vector<uint8_t> program = testProgram("services");
    RunOptions byBlock;
    RunOptions byInstruction;
    byInstruction.granularity = Granularity::instructions;
    pc::Machine first;
    pc::Machine second;
    first.setKeys({{Keystroke{'x', 0x2D}, 0}, {Keystroke{'y', 0x15}, 40}}, 1000);
    second.setKeys({{Keystroke{'x', 0x2D}, 0}, {Keystroke{'y', 0x15}, 40}}, 1000);
    RunResult blocks = runExecutable(first, program, byBlock);
    RunResult instructions = runExecutable(second, program, byInstruction);

    // Both runs must have finished, or two equal counts could come from runs that stopped early at
    // the same fault.
    ASSERT_EQ(blocks.end, pc::RunEnd::exited) << blocks.faultReason;
    ASSERT_EQ(instructions.end, pc::RunEnd::exited) << instructions.faultReason;
    EXPECT_EQ(blocks.instructions, instructions.instructions);
    EXPECT_EQ(first.trace(), second.trace());
}

}  // namespace
}  // namespace lectern::x86

// The MZ loader: what DOS leaves in the program segment prefix, where the load module goes, the
// registers and memory block it hands over, the headers it refuses, and the environment block.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "image/layout.h"
#include "platform/pc/program_loader.h"
#include "support/case_name.h"
#include "test_image.h"

namespace lectern::pc {
namespace {

using testing::mzHeader;
using testing::setWordAt;
using testing::wordAt;

// A small executable: the header, then a module of `size` bytes counting up from 1.
std::vector<uint8_t> smallExecutable(uint32_t size) {
    std::vector<uint8_t> file = mzHeader(size);
    // The values wrap at 256: index 0 holds 1, index FEh holds FFh and index FFh holds 0.
    for (uint32_t index = 0; index < size; ++index)
        file.push_back(static_cast<uint8_t>(index + 1));
    return file;
}

// Reads a word low byte first. The index is computed as an int, so offset FFFFh reads on into the
// byte at 10000h and does not wrap to 0.
uint16_t memoryWord(Machine& machine, uint16_t offset) {
    return static_cast<uint16_t>(machine.programMemory()[offset] | machine.programMemory()[offset + 1] << 8);
}

// GoogleTest builds a new fixture for every test, so each one starts with a machine that has
// loaded nothing.
class Loader : public ::testing::Test {
protected:
    Machine machine;
};

TEST_F(Loader, BuildsTheProgramSegmentPrefixAsDosDoesForAnEmptyCommandLine) {
    ASSERT_TRUE(loadExecutable(machine, smallExecutable(0x300)));
    auto& memory = machine.programMemory();
    EXPECT_EQ(memory[0x00], 0xCD);  // INT 20h
    EXPECT_EQ(memory[0x01], 0x20);
    EXPECT_EQ(memoryWord(machine, pspEnvironmentSegment), environmentSegmentNumber);
    EXPECT_EQ(memoryWord(machine, pspMemoryTop), conventionalMemoryEnd);
    // Both file control blocks must look unused: drive byte 0, then 11 blanks for the 8 characters
    // of the name and the 3 of the extension.
    for (uint16_t fcb : {pspFirstFcb, pspSecondFcb}) {
        EXPECT_EQ(memory[fcb], 0) << "drive of the FCB at " << fcb;
        EXPECT_EQ(std::string(memory.begin() + fcb + 1, memory.begin() + fcb + 12), std::string(11, ' '))
            << "name of the FCB at " << fcb;
    }
    // An empty command tail is a length byte of 0 followed at once by the carriage return, which
    // the length does not count.
    EXPECT_EQ(memory[pspCommandTail], 0);
    EXPECT_EQ(memory[pspCommandTail + 1], 0x0D);
    EXPECT_EQ(memory[pspDosCall], 0xCD);
    EXPECT_EQ(memory[pspDosCall + 1], 0x21);
}

TEST_F(Loader, PlacesTheLoadModuleAtOffset100hAndLeavesTheRestUncleared) {
    // An odd size shows that the length is exact to the byte. The file has 341h (833) bytes, so
    // the header says 2 pages with 321 bytes in the last: 512 + 321 - 64 gives back 769, or 301h.
    std::vector<uint8_t> file = smallExecutable(0x301);
    Result<LoadedProgram> loaded = loadExecutable(machine, file);
    ASSERT_TRUE(loaded) << loaded.error().fault;
    EXPECT_EQ(loaded.value().loadModuleSize, 0x301u);
    auto& memory = machine.programMemory();
    EXPECT_TRUE(std::equal(file.begin() + 0x40, file.end(), memory.begin() + imageOrigin));
    // The first byte past the module is 0401h. It must keep the filler, so a loader that copied
    // whole paragraphs or pages would fail here.
    EXPECT_EQ(memory[imageOrigin + 0x301], unloadedMemoryByte);
    EXPECT_EQ(memory[0xFFFF], unloadedMemoryByte);
}

TEST_F(Loader, HandsOverTheRegistersOfACommandLikeImage) {
    Result<LoadedProgram> loaded = loadExecutable(machine, smallExecutable(0x300));
    ASSERT_TRUE(loaded) << loaded.error().fault;
    EXPECT_EQ(loaded.value().pspSegment, programSegmentNumber);
    // The load segment is the PSP's plus 10h, and adding FFF0h in 16 bits takes those 10h off
    // again. With IP 0100h, execution therefore starts at the first byte of the module.
    EXPECT_EQ(loaded.value().codeSegment, programSegmentNumber);  // relative FFF0h: the PSP's segment
    EXPECT_EQ(loaded.value().instructionPointer, 0x0100);
    EXPECT_EQ(loaded.value().stackSegment, programSegmentNumber);
    EXPECT_EQ(loaded.value().stackPointer, 0xFFFE);
}

// The header's maximum of extra paragraphs, and the size of the whole block expected for it, also
// in paragraphs of 16 bytes.
struct BlockCase {
    uint16_t maximumExtra;
    uint16_t blockParagraphs;
};

class MemoryBlock : public Loader, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(MemoryBlock, IsAsLargeAsTheMaximumAsksWithinConventionalMemory) {
    std::vector<uint8_t> file = smallExecutable(0x300);
    // The minimum is set low because mzHeader asks for enough to fill 64 KiB, which would hide the
    // effect of the smaller maximums.
    setWordAt(file, 0x0A, 0x0010);  // minimum
    setWordAt(file, 0x0C, GetParam().maximumExtra);
    Result<LoadedProgram> loaded = loadExecutable(machine, file);
    ASSERT_TRUE(loaded) << loaded.error().fault;
    EXPECT_EQ(loaded.value().blockParagraphs, GetParam().blockParagraphs);
    // The machine has to record the same size as the loader returns.
    EXPECT_EQ(machine.memoryBlockParagraphs(), GetParam().blockParagraphs);
}

// A block is 10h paragraphs of PSP, 30h for the module's 300h bytes, and the extra memory. A
// maximum of 100h gives 140h; a maximum of 0 is raised to the minimum of 10h and gives 50h; FFFFh
// asks for more than there is and gets the largest block.
INSTANTIATE_TEST_SUITE_P(Maximums, MemoryBlock,
                         ::testing::Values(BlockCase{0xFFFF, largestProgramBlock},
                                           BlockCase{0x0100, 0x10 + 0x30 + 0x100},
                                           BlockCase{0x0000, 0x10 + 0x30 + 0x10}),  // never below the minimum
                         [](const auto& info) { return "Maximum" + hexDigits(info.param.maximumExtra, 4); });

// One way to spoil a header: damage changes a loadable file in place, and errorText has to occur
// somewhere in the fault. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores.
struct RefusalCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* errorText;
};

class RefusedHeader : public Loader, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedHeader, IsReportedAndLoadsNothing) {
    std::vector<uint8_t> file = smallExecutable(0x300);
    GetParam().damage(file);
    // A load would put CDh, the first byte of the PSP, at offset 0. The fill makes that visible,
    // so the check on byte 0 below shows that the refusal came before the PSP was written.
    machine.programMemory().fill(0x55);
    Result<LoadedProgram> loaded = loadExecutable(machine, file);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().fault.find(GetParam().errorText), std::string::npos) << loaded.error().fault;
    EXPECT_EQ(machine.programMemory()[0], 0x55);
}

// The undamaged file has 340h (832) bytes: 2 pages, 320 bytes in the last. One page more claims
// 1344 bytes, which the file does not have. A header of 100h paragraphs is 4096 bytes, longer than
// the file, and one of 1 paragraph is 16 bytes, shorter than the 28 bytes of fixed fields.
INSTANTIATE_TEST_SUITE_P(
    Headers, RefusedHeader,
    ::testing::Values(
        RefusalCase{"TooShort", [](std::vector<uint8_t>& file) { file.resize(20); }, "too short"},
        RefusalCase{"NoSignature", [](std::vector<uint8_t>& file) { file[0] = 'X'; }, "signature"},
        RefusalCase{"LastPageTooLong", [](std::vector<uint8_t>& file) { setWordAt(file, 0x02, 513); }, "page fields"},
        RefusalCase{"NoPages", [](std::vector<uint8_t>& file) { setWordAt(file, 0x04, 0); }, "page fields"},
        RefusalCase{
            "LongerThanTheFile",
            [](std::vector<uint8_t>& file) { setWordAt(file, 0x04, static_cast<uint16_t>(wordAt(file, 4) + 1)); },
            "but the file has"},
        RefusalCase{"HeaderLargerThanTheFile", [](std::vector<uint8_t>& file) { setWordAt(file, 0x08, 0x100); },
                    "header size"},
        RefusalCase{"HeaderSmallerThanItsFields", [](std::vector<uint8_t>& file) { setWordAt(file, 0x08, 1); },
                    "header size"},
        RefusalCase{"MinimumBeyondConventionalMemory",
                    [](std::vector<uint8_t>& file) { setWordAt(file, 0x0A, largestProgramBlock); },
                    "paragraphs of memory"},
        RefusalCase{"RelocationTablePastTheHeader",
                    [](std::vector<uint8_t>& file) {
                        // Twenty entries of 4 bytes starting at 30h end at 80h, while the header
                        // ends at 40h.
                        setWordAt(file, 0x06, 20);
                        setWordAt(file, 0x18, 0x30);
                    },
                    "relocation table"},
        RefusalCase{"RelocationOutsideTheModule",
                    [](std::vector<uint8_t>& file) {
                        setWordAt(file, 0x06, 1);
                        // The table lies right after the fixed fields and its single entry ends at
                        // 20h, inside the header, so only the entry's target can be at fault.
                        setWordAt(file, 0x18, 0x1C);
                        setWordAt(file, 0x1C, 0x02FF);  // the word at 02FFh runs past the module's end
                        setWordAt(file, 0x1E, 0);
                    },
                    "outside the load module"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// DOS loads a module past the program's first 64 KiB as well, up to the end of conventional memory.
TEST_F(Loader, RefusesALoadModuleLargerThanConventionalMemoryHolds) {
    // The first 100h bytes of program memory belong to the PSP; the module can have the rest.
    constexpr uint32_t largest = programMemorySize - 0x100;
    // The minimum has to go because mzHeader computes it as 1000h less the module's paragraphs.
    // For a module beyond 64 KiB that wraps: 1001h paragraphs would give FFFFh, and the file would
    // be refused for its memory request.
    auto withoutExtraMemory = [](std::vector<uint8_t> file) {
        file[0x0A] = file[0x0B] = 0;  // e_minalloc
        return file;
    };
    Result<LoadedProgram> loaded = loadExecutable(machine, withoutExtraMemory(smallExecutable(largest + 1)));
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().fault.find(std::to_string(largest)), std::string::npos) << loaded.error().fault;
    // The largest size still loads, on the machine that has just refused one byte more.
    ASSERT_TRUE(loadExecutable(machine, withoutExtraMemory(smallExecutable(largest))));
    EXPECT_EQ(machine.programMemory()[0x100 + largest - 1], static_cast<uint8_t>(largest));
}

TEST_F(Loader, TakesTheSignatureInEitherOrder) {
    std::vector<uint8_t> file = smallExecutable(0x300);
    // The file now begins with "ZM", which DOS accepts as well as "MZ".
    std::swap(file[0], file[1]);
    EXPECT_TRUE(loadExecutable(machine, file));
}

TEST_F(Loader, AddsTheLoadSegmentToEachRelocatedWord) {
    std::vector<uint8_t> file = smallExecutable(0x300);
    setWordAt(file, 0x06, 1);
    setWordAt(file, 0x18, 0x1C);
    setWordAt(file, 0x1C, 0x0004);  // offset 4 of segment 1 of the module: module offset 14h
    setWordAt(file, 0x1E, 0x0001);
    // The word to relocate is at module offset 14h, behind the 40h bytes of header in the file.
    setWordAt(file, 0x40 + 0x14, 0x0002);
    ASSERT_TRUE(loadExecutable(machine, file));
    // The load segment is 10h paragraphs above the PSP, so the stored 0002h becomes the PSP's
    // segment plus 12h.
    EXPECT_EQ(memoryWord(machine, imageOrigin + 0x14), programSegmentNumber + 0x10 + 0x0002);
}

TEST_F(Loader, RecordsTheEndOfTheImageForTheExecCheck) {
    ASSERT_TRUE(loadExecutable(machine, smallExecutable(0x4F00)));  // the image ends at 5000h
    // The EXEC parameter block: environment segment 0, which lets the child inherit its parent's,
    // then far pointers, offset first, to the command tail and the two FCBs in the PSP.
    const uint16_t block[7] = {0, 0x0300, programSegmentNumber, 0x5C, programSegmentNumber, 0x6C, programSegmentNumber};
    for (uint16_t word = 0; word < 7; ++word)
        machine.writeFarWord(programSegmentNumber, static_cast<uint16_t>(0x0200 + 2 * word), block[word]);
    machine.writeFarWord(programSegmentNumber, 0x0300, 0x0D00);  // an empty command tail
    // The image needs 500h paragraphs from the PSP on. Shrinking to 4FFh is itself allowed; the
    // fault must come from the EXEC that follows.
    ASSERT_TRUE(machine.resizeMemory(programSegmentNumber, 0x04FF).ok());
    // Offset 8 of the default environment is just past "COMSPEC=", so the path there is
    // C:\COMMAND.COM.
    machine.execute(environmentSegmentNumber, 8, programSegmentNumber, 0x0200);
    EXPECT_EQ(machine.runEnd(), RunEnd::fault);
    EXPECT_NE(machine.faultReason().find("below the loaded image"), std::string::npos) << machine.faultReason();
}

// ---- The environment block.

TEST(Environment, HoldsTheVariablesAnEmptyStringAndTheProgramPath) {
    Machine machine;
    ASSERT_TRUE(machine.setEnvironment({"COMSPEC=C:\\DOS\\COMMAND.COM", "PATH=C:\\"}, "C:\\DOC.EXE"));
    // Each variable ends in a zero byte and one more zero closes the list. The word 0001h, low
    // byte first, then announces the program path. The zeros are added as characters because a
    // string literal would be cut at the first one.
    std::string expected = std::string("COMSPEC=C:\\DOS\\COMMAND.COM") + '\0' + "PATH=C:\\" + '\0' + '\0' + '\x01' +
                           '\0' + "C:\\DOC.EXE" + '\0';
    auto& block = machine.environmentMemory();
    EXPECT_EQ(std::string(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_EQ(block[expected.size()], 0);
}

TEST(Environment, DefaultsToTheCommandInterpreter) {
    Machine machine;
    // The variable has 22 characters; its own zero and the one that closes the list make 24.
    std::string start(machine.environmentMemory().begin(), machine.environmentMemory().begin() + 24);
    EXPECT_EQ(start, std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + '\0');
}

TEST(Environment, ABlockLargerThanItsSegmentIsRefusedAndTheOldOneKept) {
    Machine machine;
    Result<Nothing> stored = machine.setEnvironment({"LONG=" + std::string(5000, 'x')});
    ASSERT_FALSE(stored);
    EXPECT_NE(stored.error().fault.find("fit"), std::string::npos) << stored.error().fault;
    // The default block begins with the C of COMSPEC, while the refused one would have put an L
    // here.
    EXPECT_EQ(machine.environmentMemory()[0], 'C');
}

}  // namespace
}  // namespace lectern::pc

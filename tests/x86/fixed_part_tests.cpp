// The real fixed part under the x86 runner: the start-up's video mode check, the first drawing
// through the BIOS and straight into video memory, and quitting.

#include <gtest/gtest.h>

#include <cstring>

#include "image/layout.h"
#include "platform/x86/runner.h"
#include "x86_fixture.h"

namespace lectern::x86 {
namespace {

using testing::VideoOutput;
using testing::viewerExecutable;

// Each test builds a viewer executable around this text and title, runs it on a fresh emulated PC,
// and judges the run by how it ended and what it left in the machine. The modes the viewer refuses
// are compared with a second machine that only prints the message; the text modes are checked on
// the screen, cursor and stack pointer.
const std::string document = "First line of the document\r\nSecond line\r\n";
const std::string title = "Runner test";
constexpr Keystroke escape{0x1B, 0x01};

const std::string refusal = "\aWrong video mode, cannot display text\r\n";

class X86RefusedMode : public ::testing::TestWithParam<uint8_t> {};

// Escape is scripted although a refusing viewer needs no key: a viewer that wrongly started would
// quit on it and also exit. The output and the video memory are what tell the two apart.
TEST_P(X86RefusedMode, PrintsTheMessageAloneAndExitsWithZero) {
    pc::Machine machine;
    machine.setVideoMode(GetParam());
    machine.setKeys({{escape, 0}});
    RunResult result = runExecutable(machine, viewerExecutable(document, title));

    ASSERT_EQ(result.end, pc::RunEnd::exited) << result.faultReason;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(std::string(machine.standardOutput().begin(), machine.standardOutput().end()), refusal);

    // Video memory holds what the message's teletype output left on a freshly set mode, and nothing
    // the viewer drew.
    pc::Machine reference;
    reference.setVideoMode(GetParam());
    // The 42 bytes are the bell, 37 characters of text, CR, LF, the '$' that ends a DOS string and
    // the literal's own NUL. DOS does not print the '$', so the expected output above lacks it.
    std::memcpy(&reference.programMemory()[0x0200], "\aWrong video mode, cannot display text\r\n$", 42);
    reference.writeString(pc::programSegmentNumber, 0x0200);
    EXPECT_EQ(machine.videoMemory(), reference.videoMemory());
}

INSTANTIATE_TEST_SUITE_P(Modes, X86RefusedMode, ::testing::Values(0x01, 0x04, 0x13),
                         [](const ::testing::TestParamInfo<uint8_t>& info) {
                             // The number is promoted to int and written in decimal, so mode 13h
                             // appears as Mode19.
                             return "Mode" + std::to_string(info.param);
                         });

struct TextModeCase {
    const char* name;
    uint8_t mode;
    VideoOutput output;
};

class X86TextMode : public ::testing::TestWithParam<TextModeCase> {};

// In mode 7 only B000h is mapped, and B800h in the others, so a direct write to the wrong segment
// would be a memory fault.
TEST_P(X86TextMode, DrawsTheHeaderAndTheDocumentThenQuitsOnEscape) {
    pc::Machine machine;
    machine.setVideoMode(GetParam().mode);
    machine.setKeys({{escape, 0}});
    RunResult result = runExecutable(machine, viewerExecutable(document, title, GetParam().output));

    ASSERT_EQ(result.end, pc::RunEnd::exited) << result.faultReason;
    EXPECT_EQ(result.exitCode, 0);
    // Both ways of drawing bypass DOS, so standard output stays empty.
    EXPECT_TRUE(machine.standardOutput().empty());
    std::string header = machine.screenRow(0);
    EXPECT_NE(header.find(title), std::string::npos) << header;
    // Attribute 70h across all 80 columns: the header fills its row beyond the title.
    EXPECT_EQ(machine.attributeRow(0), "70*80");
    // With a start position of 0, rfind matches only at the beginning of the row.
    EXPECT_EQ(machine.screenRow(1).rfind("First line of the document", 0), 0u) << machine.screenRow(1);
    EXPECT_EQ(machine.screenRow(24), std::string(80, ' '));
    EXPECT_EQ(machine.attributeRow(24), "17*80");
    EXPECT_EQ(machine.cursor().row, 23);
    EXPECT_EQ(machine.cursor().column, 0);
    // An SP below the area would mean that the stack had grown into whatever lies beneath it.
    EXPECT_GE(result.lowestStackPointer, LECTERN_IMAGE_OFFSET(stackArea));
    EXPECT_LE(result.lowestStackPointer, stackTop);
}

INSTANTIATE_TEST_SUITE_P(Modes, X86TextMode,
                         ::testing::Values(TextModeCase{"Mode2Bios", 2, VideoOutput::bios},
                                           TextModeCase{"Mode3Bios", 3, VideoOutput::bios},
                                           TextModeCase{"Mode7Bios", 7, VideoOutput::bios},
                                           TextModeCase{"Mode2Direct", 2, VideoOutput::direct},
                                           TextModeCase{"Mode3Direct", 3, VideoOutput::direct},
                                           TextModeCase{"Mode7Direct", 7, VideoOutput::direct}),
                         [](const ::testing::TestParamInfo<TextModeCase>& info) {
                             return std::string(info.param.name);
                         });

// No keys are set, so the viewer draws its first screen and the run ends when it asks for one.
TEST(X86Viewer, EndsTheRunWhenTheKeyScriptIsSpent) {
    pc::Machine machine;
    RunResult result = runExecutable(machine, viewerExecutable(document, title));

    EXPECT_EQ(result.end, pc::RunEnd::keysSpent) << result.faultReason;
    EXPECT_EQ(machine.attributeRow(0), "70*80");
}

}  // namespace
}  // namespace lectern::x86

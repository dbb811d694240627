// The native runner with the real viewer core on an image made from the built fixed part: refusal
// of a graphics mode, the first screen, quitting, a spent script, and runs one after another.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/layout.h"
#include "platform/native/run.h"
#include "test_image.h"

namespace lectern::pc {
namespace {

// Runs the viewer core through runNative and checks what it leaves on the machine: outcome, screen
// cells, attributes, standard output and trace. A video mode or key script has to be set before
// the run, because runNative drives the caller's Machine to its end; the tests inspect that same
// object afterwards. The images that load come from viewerExecutable with the three lines below,
// and two tests hand over bytes that must end as a fault instead.
constexpr Keystroke escape{0x1B, 0x01};

const std::vector<std::string> document{"First line of the document", "Second line", "Third"};

TEST(NativeRun, RefusesAGraphicsModeWithTheMessageAlone) {
    Machine machine;
    machine.setVideoMode(1);
    // A second machine in the same mode, on which nothing is run, supplies the expected content of
    // the rows.
    Machine untouched;
    untouched.setVideoMode(1);
    RunOutcome outcome = runNative(machine, testing::viewerExecutable(document));
    // No keys are scripted, so ending as exited rather than keysSpent shows that the refusal does
    // not wait for a key.
    EXPECT_EQ(outcome.end, RunEnd::exited) << outcome.faultReason;
    EXPECT_EQ(outcome.exitCode, 0);
    const std::vector<uint8_t>& output = machine.standardOutput();
    // The bell byte 07h is part of the output but takes no cell, so the 37 characters of the
    // message fill columns 0 to 36.
    EXPECT_EQ(std::string(output.begin(), output.end()), "\x07Wrong video mode, cannot display text\r\n");
    // The message goes through the teletype onto the top row; no other cell changes.
    EXPECT_EQ(machine.screenRow(0), untouched.screenRow(0).replace(0, 37, "Wrong video mode, cannot display text"));
    for (int row = 0; row < screenRows; ++row)
        EXPECT_EQ(machine.attributeRow(row), "07*80") << "row " << row;
    for (int row = 1; row < screenRows; ++row)
        EXPECT_EQ(machine.screenRow(row), untouched.screenRow(row)) << "row " << row;
}

TEST(NativeRun, DrawsTheHeaderAndTheDocumentAndQuitsOnEscape) {
    Machine machine;
    machine.setKeys({{escape, 2}});
    RunOutcome outcome = runNative(machine, testing::viewerExecutable(document));
    ASSERT_EQ(outcome.end, RunEnd::exited) << outcome.faultReason;
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(machine.attributeRow(0), "70*80");
    // The header holds row 0, so the first document line is on row 1. The blank after the 26
    // characters shows that the line ends there.
    EXPECT_EQ(machine.screenRow(1).substr(0, 27), "First line of the document ");
    EXPECT_EQ(machine.screenRow(3).substr(0, 6), "Third ");
    EXPECT_EQ(machine.attributeRow(1), "1F*80");
    EXPECT_EQ(machine.screenRow(24), std::string(80, ' '));
    EXPECT_EQ(machine.attributeRow(24), "17*80");
    EXPECT_EQ(machine.cursor().row, 23);
    EXPECT_EQ(machine.cursor().column, 0);
    EXPECT_EQ(machine.trace().back(), "21.4C exit 00");
}

TEST(NativeRun, StopsWithTheFooterShownWhenTheScriptIsSpent) {
    Machine machine;
    RunOutcome outcome = runNative(machine, testing::viewerExecutable(document));
    ASSERT_EQ(outcome.end, RunEnd::keysSpent) << outcome.faultReason;
    EXPECT_FALSE(outcome.exitCode);
    // The position text is 17 characters long and starts at column 63, so it ends exactly at
    // column 79, the last one.
    EXPECT_EQ(machine.screenRow(24).substr(63, 17), "Row=0001,Col=001 ");
    EXPECT_EQ(machine.attributeRow(24), "70*80");
}

TEST(NativeRun, RunsOneAfterAnotherGiveTheSameTrace) {
    std::vector<uint8_t> executable = testing::viewerExecutable(document);
    std::vector<std::string> firstTrace;
    // Each run gets a new Machine but the same executable bytes, so a trace unlike the first would
    // point to state carried over between runs.
    for (int run = 0; run < 3; ++run) {
        Machine machine;
        machine.setKeys({{Keystroke{0, 0x50}, 0}, {Keystroke{0, 0x48}, 5}, {escape, 9}});
        RunOutcome outcome = runNative(machine, executable);
        ASSERT_EQ(outcome.end, RunEnd::exited) << outcome.faultReason;
        if (run == 0)
            firstTrace = machine.trace();
        else
            EXPECT_EQ(machine.trace(), firstTrace) << "run " << run;
    }
    // Without this, three equally short traces from runs that did next to nothing would pass as
    // the same.
    EXPECT_GT(firstTrace.size(), 100u);
}

TEST(NativeRun, AFileThatDoesNotLoadEndsAsAFault) {
    Machine machine;
    // A hundred bytes are enough for a header, so the refusal is about the signature and not the
    // length.
    RunOutcome outcome = runNative(machine, std::vector<uint8_t>(100, 0));
    EXPECT_EQ(outcome.end, RunEnd::fault);
    EXPECT_NE(outcome.faultReason.find("signature"), std::string::npos) << outcome.faultReason;
    EXPECT_TRUE(machine.trace().size() == 1);  // the fault alone
}

TEST(NativeRun, ARecordThatPlacesTheDocumentOutsideTheImageIsAFault) {
    std::vector<uint8_t> executable = testing::viewerExecutable(document);
    constexpr size_t headerSize = 0x40;
    // The macro gives an offset in the program segment. Taking off imageOrigin gives the place in
    // the load module, and adding the header size gives the place in the file.
    testing::setWordAt(executable, headerSize + LECTERN_IMAGE_OFFSET(lineTable) - imageOrigin, 0xF000);
    Machine machine;
    RunOutcome outcome = runNative(machine, executable);
    EXPECT_EQ(outcome.end, RunEnd::fault);
    EXPECT_NE(outcome.faultReason.find("outside the loaded image"), std::string::npos) << outcome.faultReason;
}

}  // namespace
}  // namespace lectern::pc

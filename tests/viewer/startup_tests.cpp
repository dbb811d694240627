// Start-up: the video mode decides the video memory and status port, and unsuitable modes are
// refused with the message alone.

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/scenario.h"

namespace lectern::testing {
namespace {

// Both suites run the viewer on a scripted machine set to one video mode and then inspect what it
// left behind: standard output, exit code and screen for the modes it turns down, the recorded
// flags, the drawn row and the port trace for the modes it takes.
const std::string refusal = "\x07Wrong video mode, cannot display text\r\n";

class RefusedVideoMode : public ::testing::TestWithParam<uint8_t> {};

TEST_P(RefusedVideoMode, WritesOnlyTheMessageAndExitsWithZero) {
    Scenario scenario;
    scenario.document = "Hello\n";
    scenario.videoMode = GetParam();
    // A second machine in the same mode on which no viewer runs: its rows are the reference that
    // the screen after the refusal has to equal.
    pc::Machine untouched;
    untouched.setVideoMode(GetParam());

    ScenarioRun run = runScenario(scenario);

    const auto& output = run.machine().standardOutput();
    // The whole output is compared, so a single byte beyond the message fails the test too.
    EXPECT_EQ(std::string(output.begin(), output.end()), refusal);
    EXPECT_EQ(run.machine().exitCode(), 0);
    // The teletype shows the message at the cursor; no other cell changes.
    for (int row = 1; row < pc::screenRows; ++row)
        EXPECT_EQ(run.row(row), untouched.screenRow(row)) << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(NonTextModes, RefusedVideoMode, ::testing::Values(0x01, 0x04, 0x13),
                         [](const auto& info) { return "Mode" + hexDigits(info.param, 2); });

struct ModeCase {
    uint8_t mode;
    uint16_t videoSegment;
    uint16_t statusPort;
};

class AcceptedVideoMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(AcceptedVideoMode, PicksTheVideoSegmentAndStatusPort) {
    Scenario scenario;
    scenario.document = "Hello\n";
    scenario.videoMode = GetParam().mode;
    // The status port is polled on the direct path, so without this setting the trace would hold
    // no read to look for.
    scenario.options.settings.directVideo = true;
    scenario.keys.press("Esc");

    ScenarioRun run = runScenario(scenario);

    EXPECT_EQ(run.record().flags.videoSegment, GetParam().videoSegment);
    EXPECT_EQ(run.record().flags.crtStatusPort, GetParam().statusPort);
    EXPECT_EQ(run.row(1).substr(0, 5), "Hello");  // drawn straight into that segment
    char port[16];
    // For 3DAh this builds "port 3DA", the start of a trace line such as "port 3DA -> 1"; matching
    // only the start leaves the answer read open.
    snprintf(port, sizeof port, "port %X", GetParam().statusPort);
    bool polled = false;
    for (const std::string& call : run.machine().trace())
        polled = polled || call.rfind(port, 0) == 0;
    EXPECT_TRUE(polled) << "no read of " << port;
}

INSTANTIATE_TEST_SUITE_P(TextModes, AcceptedVideoMode,
                         ::testing::Values(ModeCase{2, 0xB800, 0x3DA}, ModeCase{3, 0xB800, 0x3DA},
                                           ModeCase{7, 0xB000, 0x3BA}),
                         [](const auto& info) { return "Mode" + hexDigits(info.param.mode, 2); });

}  // namespace
}  // namespace lectern::testing

// The viewer session every face runs: the machine it sets up and the runner it picks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/common/viewer_machine.h"
#include "frontend/common/viewer_session.h"
#include "image/builder.h"
#include "support/key_script.h"

namespace lectern::common {
namespace {

ImageFile builtImage() {
    const std::string text = "first line\nsecond line\n";
    BuildOptions options;
    options.title = "SESSION";
    auto built = buildImage(std::vector<uint8_t>(text.begin(), text.end()), options);
    EXPECT_FALSE(built.isError());
    auto image = readImage(built.value().fileBytes);
    EXPECT_FALSE(image.isError());
    return image.value();
}

std::string environmentText(pc::Machine& machine) {
    const auto& memory = machine.environmentMemory();
    return std::string(reinterpret_cast<const char*>(memory.data()));
}

struct SessionCase {
    const char* name;
    Display display;
    Runner asked;
    bool embeddedFixedPart;  // false: the image stands for one whose viewer code is another build's
    uint8_t videoMode;
    Runner expectedRunner;
};

class ViewerSessionTest : public ::testing::TestWithParam<SessionCase> {};

// Each face opens the machine, gives it keys and runs the viewer; Esc ends it on either runner, in
// the display's mode, and an image this build did not make never runs on the native core.
TEST_P(ViewerSessionTest, runsTheViewerInTheDisplaysModeOnTheRunnerTheImageAllows) {
    const SessionCase& entry = GetParam();
    ImageFile image = builtImage();
    ASSERT_TRUE(image.matchesEmbeddedFixedPart);
    image.matchesEmbeddedFixedPart = entry.embeddedFixedPart;

    auto opened = openViewerMachine(entry.display, ServiceCalls::limited);
    ASSERT_FALSE(opened.isError());
    pc::Machine& machine = *opened.value();
    EXPECT_EQ(machine.videoMode(), entry.videoMode);
    EXPECT_EQ(environmentText(machine), pc::defaultInterpreter);

    const Runner runner = runnerFor(image, entry.asked);
    EXPECT_EQ(runner, entry.expectedRunner);
    machine.setKeys({pc::ScriptedKey{testing::namedKey("Esc"), 0}});
    ViewerEnding ending = runViewer(machine, image, runner);
    EXPECT_EQ(ending.end, pc::RunEnd::exited) << ending.faultReason;
    EXPECT_EQ(machine.videoMode(), entry.videoMode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerSessionTest,
    ::testing::Values(SessionCase{"colourNative", Display::colour, Runner::native, true, 3, Runner::native},
                      SessionCase{"monochromeNative", Display::monochrome, Runner::native, true, pc::monochromeTextMode,
                                  Runner::native},
                      SessionCase{"emulatedWhenAsked", Display::colour, Runner::emulated, true, 3, Runner::emulated},
                      SessionCase{"otherBuildsCodeOnItsOwnCode", Display::colour, Runner::native, false, 3,
                                  Runner::emulated},
                      SessionCase{"otherBuildsCodeMonochrome", Display::monochrome, Runner::native, false,
                                  pc::monochromeTextMode, Runner::emulated}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lectern::common

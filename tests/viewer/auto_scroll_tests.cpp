// Auto-scroll: the tick each line moves on, the speed keys, pausing, and the key that stops the
// scroll doing its own job.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/scenario.h"

namespace lectern::testing {
namespace {

// The tick count last read before each forward step (a scroll of the window up).
std::vector<uint32_t> scrollTicks(const ScenarioRun& run) {
    std::vector<uint32_t> ticks;
    uint32_t lastTick = 0;
    for (const std::string& call : run.machine().trace()) {
        if (call.rfind("1A.00", 0) == 0)
            lastTick = static_cast<uint32_t>(std::stoul(call.substr(call.find("-> ") + 3), nullptr, 16));
        else if (call.rfind("10.06", 0) == 0)
            ticks.push_back(lastTick);
    }
    return ticks;
}

// The last tick count the viewer read.
uint32_t lastTickRead(const ScenarioRun& run) {
    uint32_t tick = 0;
    for (const std::string& call : run.machine().trace()) {
        if (call.rfind("1A.00", 0) == 0)
            tick = static_cast<uint32_t>(std::stoul(call.substr(call.find("-> ") + 3), nullptr, 16));
    }
    return tick;
}

// How often the footer was drawn: it parks the cursor on row 23 and then writes row 24 from column
// 0, which no drawing of a window row does.
size_t footerDraws(const ScenarioRun& run) {
    const std::vector<std::string>& trace = run.machine().trace();
    size_t draws = 0;
    for (size_t index = 1; index < trace.size(); ++index)
        draws += trace[index - 1] == "10.02 cursor 23,0" && trace[index] == "10.02 cursor 24,0";
    return draws;
}

std::vector<uint32_t> gaps(const std::vector<uint32_t>& ticks) {
    std::vector<uint32_t> result;
    for (size_t index = 1; index < ticks.size(); ++index)
        result.push_back(ticks[index] - ticks[index - 1]);
    return result;
}

Scenario longDocument() {
    Scenario scenario;
    scenario.document = numberedLines(400);
    return scenario;
}

struct SpeedCase {
    const char* speedKey;
    int presses;
    uint32_t period;
    uint32_t runTicks;
};

class Speed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(Speed, MovesOneLineAPeriod) {
    Scenario scenario = longDocument();
    scenario.keys.at(3).press("Ctrl+S");
    if (GetParam().presses)
        scenario.keys.press(GetParam().speedKey, GetParam().presses);
    scenario.keys.endAt(3 + GetParam().runTicks);
    ScenarioRun run = runScenario(scenario);
    std::vector<uint32_t> ticks = scrollTicks(run);
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_GE(ticks[0], 4u);
    EXPECT_LE(ticks[0], 3 + GetParam().period);
    for (uint32_t gap : gaps(ticks))
        EXPECT_EQ(gap, GetParam().period);
}

INSTANTIATE_TEST_SUITE_P(Keys, Speed,
                         ::testing::Values(SpeedCase{"Ins", 0, 8, 60}, SpeedCase{"Ins", 3, 1, 20},
                                           SpeedCase{"Ins", 4, 1, 20}, SpeedCase{"KeypadPoint", 1, 16, 80},
                                           SpeedCase{"Del", 5, 256, 1100}, SpeedCase{"Del", 6, 256, 1100}),
                         [](const auto& info) { return info.param.speedKey + std::to_string(info.param.presses); });

TEST(AutoScroll, SpaceTwiceResumesAtTheSameSpeed) {
    Scenario scenario = longDocument();
    scenario.keys.press("Ctrl+S").press("Ins").at(20).press("Space").at(50).press("Space").endAt(70);
    ScenarioRun run = runScenario(scenario);
    std::vector<uint32_t> ticks = scrollTicks(run);
    // Every 4 ticks up to the pause, nothing while paused, every 4 ticks again from the next boundary.
    std::vector<uint32_t> expected{4, 8, 12, 16, 20, 52, 56, 60, 64, 68, 72};
    EXPECT_EQ(ticks, expected);
}

struct StopCase {
    const char* key;
    int topLine;
    bool exited;
};

class StoppingKey : public ::testing::TestWithParam<StopCase> {};

TEST_P(StoppingKey, EndsTheScrollAndDoesItsOwnJob) {
    Scenario scenario = longDocument();
    scenario.keys.press("Ctrl+S").at(20).press("Space").at(30).press(GetParam().key);
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, GetParam().topLine);
    EXPECT_EQ(run.record().flags.pendingMotion, 0);
    EXPECT_EQ(run.machine().runEnd() == pc::RunEnd::exited, GetParam().exited);
    if (!GetParam().exited) {  // the footer was brought up to date when the scroll ended
        std::string row = std::to_string(GetParam().topLine + 1);
        EXPECT_EQ(run.row(24).substr(63, 8), "Row=" + std::string(4 - row.size(), '0') + row);
    }
}

// Three lines moved (ticks 8, 16 and 24: the Space due at 20 is seen after the step at 24).
INSTANTIATE_TEST_SUITE_P(Keys, StoppingKey,
                         ::testing::Values(StopCase{"PgDn", 26, false}, StopCase{"Down", 4, false},
                                           StopCase{"Esc", 3, true}, StopCase{"Ins", 3, false}),
                         [](const auto& info) { return std::string(info.param.key); });

TEST(AutoScroll, SStopsTheScrollAndTogglesTheOutputMode) {
    Scenario scenario = longDocument();
    scenario.keys.press("Ctrl+S").at(12).press("S");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, 2);
    EXPECT_EQ(run.record().flags.directVideo, 1);
}

TEST(AutoScroll, FooterWaitsForTheEndOfTheScroll) {
    Scenario scenario = longDocument();
    scenario.keys.press("Ctrl+S").at(60).press("Left");
    ScenarioRun run = runScenario(scenario);
    const auto& trace = run.machine().trace();
    auto firstScroll =
        std::find_if(trace.begin(), trace.end(), [](const std::string& c) { return c.rfind("10.06", 0) == 0; });
    auto lastScroll =
        std::find_if(trace.rbegin(), trace.rend(), [](const std::string& c) { return c.rfind("10.06", 0) == 0; });
    ASSERT_NE(firstScroll, trace.end());
    // Between the first and the last step nothing is written on row 24.
    for (auto call = firstScroll; call != lastScroll.base(); ++call)
        EXPECT_EQ(call->find("10.02 cursor 24,"), std::string::npos) << *call;
    EXPECT_EQ(run.row(24).substr(63, 8), "Row=0009");  // the footer after Left, 8 lines down
}

TEST(AutoScroll, BackwardFromTheTopEndsAfterTheFirstWait) {
    Scenario scenario = longDocument();
    scenario.keys.at(2).press("u").at(30).press("Right");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(scrollTicks(run).size(), 0u);
    EXPECT_EQ(run.record().topLine, 0);
    // The scroll ended by itself at the first period boundary, tick 8, and refreshed the footer; the
    // cycle then waited for Right without reading the clock again.
    EXPECT_EQ(lastTickRead(run), 8u);
    EXPECT_EQ(footerDraws(run), 3u);  // at the start, at the end of the scroll, after Right
    EXPECT_EQ(run.row(24).substr(63, 16), "Row=0001,Col=021");
    EXPECT_EQ(run.machine().runEnd(), pc::RunEnd::keysSpent);
}

TEST(AutoScroll, ForwardAtTheEndRunsOnUntilAKey) {
    Scenario scenario;
    scenario.document = numberedLines(30);
    scenario.keys.press("End").press("Alt+S").at(100).press("Up");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, 6);  // nothing moved until Up, which moved one line
    EXPECT_EQ(scrollTicks(run).size(), 0u);
}

TEST(AutoScroll, BackwardRequestAtTheTopWaitsOnUntilAKey) {
    Scenario scenario;
    scenario.document = "~/B top\n" + numberedLines(30);
    scenario.keys.at(40).press("PgDn");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, 8);
    // The loop was entered again at the top after each period, each time after a footer: once at
    // the start, after the waits ending at ticks 8, 16, 24, 32 and 40, when PgDn stopped the scroll,
    // and after PgDn.
    EXPECT_EQ(footerDraws(run), 8u);
}

}  // namespace
}  // namespace lectern::testing

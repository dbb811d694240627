// The screen the viewer puts together: header bar, window, footer with Row and Col, both output
// paths, and quitting.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/scenario.h"

namespace lectern::testing {
namespace {

std::string padded(std::string text) {
    text.resize(80, ' ');
    return text;
}

TEST(Screen, FirstScreenShowsTitleWindowAndFooter) {
    Scenario scenario;
    scenario.document = numberedLines(30);
    scenario.options.title = "USER GUIDE";
    scenario.keys.press("Esc");

    ScenarioRun run = runScenario(scenario);
    pc::Machine& machine = run.machine();

    EXPECT_EQ(run.row(0), padded(std::string(35, ' ') + "USER GUIDE"));
    for (int column = 0; column < 80; ++column)
        EXPECT_EQ(machine.cellAttribute(0, column), 0x70) << "header column " << column;
    for (int row = 1; row <= 23; ++row) {
        EXPECT_EQ(run.row(row), padded("Line " + std::to_string(row))) << "row " << row;
        EXPECT_EQ(machine.cellAttribute(row, 0), 0x1F);
    }
    // Esc blanked the footer in 17h; the footer drawn before it is in the trace.
    EXPECT_EQ(run.row(24), padded(""));
    EXPECT_EQ(machine.cellAttribute(24, 10), 0x17);
    EXPECT_EQ(machine.readCursor().row, 23);
    EXPECT_EQ(machine.readCursor().column, 0);
    EXPECT_EQ(machine.exitCode(), 0);
}

TEST(Screen, FooterShowsRowAndColumnFromOne) {
    Scenario scenario;
    scenario.document = numberedLines(3);
    ScenarioRun run = runScenario(scenario);  // the script is spent at the first key wait
    std::string footer = run.row(24);
    EXPECT_EQ(footer.substr(0, 36), "Esc=Quit,T=Write,F=Find,C=Cont,Keys=");
    EXPECT_EQ(footer.substr(63, 17), "Row=0001,Col=001 ");
    EXPECT_EQ(run.machine().cellAttribute(24, 70), 0x70);
}

struct ColumnCase {
    int rightPresses;
    int leftPresses;
    const char* column;
};

class FooterColumn : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(FooterColumn, ShowsTheOffsetPlusOneModuloAThousand) {
    Scenario scenario;
    scenario.document = numberedLines(3);
    scenario.keys.press("Right", GetParam().rightPresses).press("Left", GetParam().leftPresses);
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.row(24).substr(72, 7), std::string("Col=") + GetParam().column);
}

INSTANTIATE_TEST_SUITE_P(Offsets, FooterColumn,
                         ::testing::Values(ColumnCase{1, 0, "021"}, ColumnCase{51, 0, "021"}, ColumnCase{51, 1, "001"},
                                           ColumnCase{52, 0, "021"}),
                         [](const auto& info) {
                             return "Right" + std::to_string(info.param.rightPresses) + "Left" +
                                    std::to_string(info.param.leftPresses);
                         });

TEST(Screen, DirectAndBiosPathsGiveTheSameCells) {
    Scenario bios;
    bios.document = "~4EColour~~ and ~#1marks\nsecond ~/Hline\n";
    Scenario direct = bios;
    direct.options.settings.directVideo = true;

    ScenarioRun biosRun = runScenario(bios);
    ScenarioRun directRun = runScenario(direct);
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(biosRun.row(row), directRun.row(row)) << "row " << row;
        EXPECT_EQ(biosRun.attributes(row), directRun.attributes(row)) << "row " << row;
    }
}

TEST(Screen, DirectPathWaitsForTheRetraceOncePerCell) {
    Scenario scenario;
    scenario.document = "AB\n";
    scenario.options.settings.directVideo = true;
    ScenarioRun run = runScenario(scenario);
    // The bars are 160 cells and the window two: each cell waits out one retrace and catches the next.
    size_t reads = 0;
    for (const std::string& call : run.machine().trace())
        reads += call.rfind("port 3DA", 0) == 0;
    EXPECT_EQ(reads, 2u * (80 + 80 + 2));
}

// The status port's answers the run read, in order, a run of equal lines counted out.
std::string statusAnswers(const ScenarioRun& run) {
    std::string answers;
    for (const std::string& call : run.machine().trace()) {
        if (call.rfind("port 3DA -> ", 0) != 0)
            continue;
        size_t repeat = call.find(" x");
        size_t times = repeat == std::string::npos ? 1 : std::stoul(call.substr(repeat + 2));
        answers.append(times, call[13]);
    }
    return answers;
}

// The answers an adapter with this timing gives up to the start of its `cells`-th retrace: a
// retrace under way at the first read is no start.
std::string answersToRetraceStart(const pc::Machine::RetraceTiming& timing, int cells) {
    std::string answers;
    uint32_t phase = timing.startsInRetrace ? 0 : timing.retraceReads;
    const uint32_t period = timing.retraceReads + timing.displayReads;
    for (int starts = 0; starts < cells; phase = (phase + 1) % period) {
        answers += phase < timing.retraceReads ? '1' : '0';
        starts += answers.size() > 1 && answers.back() == '1' && answers[answers.size() - 2] == '0';
    }
    return answers;
}

// A direct store waits for a retrace to begin: one under way when it comes, wherever the adapter is
// in it, is waited out first, so every cell is stored at the start of a retrace of its own.
TEST(Screen, DirectPathStoresEachCellAtTheStartOfARetrace) {
    for (pc::Machine::RetraceTiming timing :
         {pc::Machine::RetraceTiming{1, 1, false}, pc::Machine::RetraceTiming{1, 1, true},
          pc::Machine::RetraceTiming{3, 2, true}, pc::Machine::RetraceTiming{2, 4, false}}) {
        Scenario scenario;
        scenario.document = "AB\n";
        scenario.options.settings.directVideo = true;
        scenario.retrace = timing;
        ScenarioRun run = runScenario(scenario);
        EXPECT_EQ(statusAnswers(run), answersToRetraceStart(timing, 80 + 80 + 2))
            << timing.retraceReads << " reads in retrace, " << timing.displayReads
            << " in display, starting in retrace: " << timing.startsInRetrace;
        EXPECT_EQ(run.row(1).substr(0, 3), "AB ");
    }
}

TEST(Screen, SToggleRedrawsNothing) {
    for (int presses : {2, 3}) {
        Scenario scenario;
        scenario.document = numberedLines(3);
        for (int press = 0; press < presses; ++press)
            scenario.keys.press(press % 2 ? "S" : "s");
        ScenarioRun run = runScenario(scenario);
        EXPECT_EQ(run.record().flags.directVideo, presses % 2) << presses << " presses";
        const auto& trace = run.machine().trace();
        auto firstKey = std::find_if(trace.begin(), trace.end(),
                                     [](const std::string& call) { return call.rfind("16.00", 0) == 0; });
        ASSERT_NE(firstKey, trace.end());
        for (auto call = firstKey; call != trace.end(); ++call)
            EXPECT_EQ(call->substr(0, 5), "16.00") << "drawn after the toggle: " << *call;
    }
}

}  // namespace
}  // namespace lectern::testing

// Embedded commands: moves, requests and modes, the bars, waiting for a key, running a command, and
// the repetitions that must stop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "support/scenario.h"

namespace lectern::testing {
namespace {

std::string withLine(int count, int at, const std::string& content) {
    std::string text;
    for (int line = 0; line < count; ++line)
        text += (line == at ? content : "line " + std::to_string(line)) + "\n";
    return text;
}

size_t keyReads(const ScenarioRun& run) {
    const auto& trace = run.machine().trace();
    return static_cast<size_t>(
        std::count_if(trace.begin(), trace.end(), [](const std::string& c) { return c.rfind("16.00", 0) == 0; }));
}

// The window clears a run made, as clearWindow asks the BIOS for them.
size_t windowClears(const ScenarioRun& run) {
    const auto& trace = run.machine().trace();
    return static_cast<size_t>(std::count_if(trace.begin(), trace.end(), [](const std::string& call) {
        return call.rfind("10.07 down 0 attr ", 0) == 0 && call.size() > 20 &&
               call.compare(20, std::string::npos, " 1,0-23,79") == 0;
    }));
}

TEST(Commands, UpMovesUntilItsLineLeavesTheBottom) {
    Scenario scenario;
    scenario.document = withLine(200, 59, "~/U up");  // row 10 once the top line is 50
    scenario.keys.press("N").type("51").press("Enter");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, 36);
}

TEST(Commands, DownMovesUntilItsLineLeavesTheTop) {
    Scenario scenario;
    scenario.document = withLine(200, 104, "~/D down");  // row 5 once the top line is 100
    scenario.keys.press("N").type("101").press("Enter");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, 105);
}

TEST(Commands, MovesAtTheirLimitsLetTheDrawingFinish) {
    Scenario up;
    up.document = withLine(40, 3, "a~/Ub");
    ScenarioRun atTop = runScenario(up);
    EXPECT_EQ(atTop.row(4).substr(0, 3), "ab ");
    EXPECT_EQ(atTop.row(23).substr(0, 7), "line 22");
    EXPECT_EQ(windowClears(atTop), 1u);  // one pass: nothing was asked of the cycle

    Scenario down;
    down.document = withLine(10, 3, "a~/Db");  // the whole document fits the window
    ScenarioRun fits = runScenario(down);
    EXPECT_EQ(fits.row(4).substr(0, 3), "ab ");
    EXPECT_EQ(fits.row(10).substr(0, 6), "line 9");
    EXPECT_EQ(windowClears(fits), 1u);

    Scenario lastPage;
    lastPage.document = withLine(40, 30, "a~/Db");
    lastPage.keys.press("End");
    ScenarioRun atEnd = runScenario(lastPage);
    EXPECT_EQ(atEnd.record().topLine, 17);
    EXPECT_EQ(atEnd.row(14).substr(0, 3), "ab ");
    EXPECT_EQ(atEnd.row(23).substr(0, 7), "line 39");
    EXPECT_EQ(windowClears(atEnd), 2u);  // the first page and the last, once each
}

TEST(Commands, QuitDrawsItsLineAndTheFooterThenQuits) {
    Scenario scenario;
    scenario.document = withLine(40, 2, "quit ~/Qhere");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.row(3).substr(0, 10), "quit here ");
    EXPECT_EQ(run.row(4), std::string(80, ' '));
    EXPECT_EQ(run.machine().exitCode(), 0);
    EXPECT_EQ(keyReads(run), 0u);
}

TEST(Commands, BookmarkRequestsTakeEveryDigit) {
    for (char digit : {'0', '9'}) {
        Scenario scenario;
        scenario.document = std::string("~/") + digit + "\n" + numberedLines(40) + "~#" + digit + "here\n";
        ScenarioRun run = runScenario(scenario);
        EXPECT_EQ(run.record().topLine, 41) << digit;
    }
}

TEST(Commands, LastBookmarkRequestOfAPassWins) {
    Scenario scenario;
    scenario.document = "~/3~/5\n" + withLine(40, 30, "~#3 three") + "~#5 five\n";
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, 41);
}

TEST(Commands, HeaderTextReplacesTheTitleAtOnce) {
    for (const auto& [argument, shown] : std::vector<std::pair<std::string, std::string>>{
             {"Ten chars!", "Ten chars!"}, {std::string(100, 'h'), std::string(80, 'h')}, {"~4E", "~4E"}}) {
        Scenario scenario;
        scenario.document = "~/H{" + argument + "}after\n";
        scenario.options.title = std::string(80, 'T');  // every column of the old header is replaced
        ScenarioRun run = runScenario(scenario);
        std::string expected = shown;
        expected.resize(80, ' ');
        EXPECT_EQ(run.row(0), expected);
        EXPECT_EQ(run.row(1).substr(0, 6), "after ");  // drawing went on in the same column
        EXPECT_EQ(run.machine().cellAttribute(1, 0), 0x1F);
    }
}

TEST(Commands, FooterTextReplacesTheKeyList) {
    struct Case {
        std::string argument;
        std::string shown;  // the 80 columns of the footer
    };
    std::string tail = "Row=0001,Col=001 ";
    for (const Case& example : std::vector<Case>{{"Ten chars!", "Ten chars!" + std::string(53, ' ') + tail},
                                                 {std::string(70, 'f'), std::string(67, 'f') + "0001,Col=001 "},
                                                 {std::string(200, 'g'), std::string(67, 'g') + "0001ggggg001g"}}) {
        Scenario scenario;
        scenario.document = "~/F{" + example.argument + "}x\n";
        ScenarioRun run = runScenario(scenario);
        EXPECT_EQ(run.row(24), example.shown) << example.argument.size() << " characters";
        EXPECT_EQ(run.row(1).substr(0, 2), "x ");  // drawing went on in the window, not on the footer
    }
}

TEST(Commands, LowerCaseAndUnknownLettersDoNothing) {
    Scenario scenario;
    scenario.document = "a~/hb~/qc~/?d\n";
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.row(1).substr(0, 5), "abcd ");
    EXPECT_EQ(run.record().flags.quitRequested, 0);
}

TEST(Commands, CommandsWithinTheColumnOffsetDoNotRun) {
    struct Case {
        std::string line;
        std::string shown;
        bool quits;
    };
    for (const Case& example :
         std::vector<Case>{{"0123456789012345678~/Qab", "/Qab", false}, {"01234567890123456789~/Qab", "ab", true}}) {
        Scenario scenario;
        scenario.document = example.line + "\n";
        scenario.options.settings.columnOffset = 20;
        ScenarioRun run = runScenario(scenario);
        EXPECT_EQ(run.row(1).substr(0, example.shown.size() + 1), example.shown + " ");
        EXPECT_EQ(run.machine().runEnd() == pc::RunEnd::exited, example.quits) << example.line;
    }
}

TEST(Commands, WaitDropsTypedAheadKeysAndQuitsOnEsc) {
    Scenario scenario;
    scenario.document = "before~/Wafter\nnext\n";
    scenario.keys.press("PgDn").press("Esc").at(5).press("x");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.row(1).substr(0, 12), "beforeafter ");  // the typed-ahead Esc did not quit
    EXPECT_EQ(run.machine().runEnd(), pc::RunEnd::keysSpent);

    Scenario quitting;
    quitting.document = "before~/Wafter\nnext\n";
    quitting.keys.at(3).press("Esc");
    ScenarioRun quit = runScenario(quitting);
    EXPECT_EQ(quit.machine().exitCode(), 0);
    EXPECT_EQ(quit.row(1).substr(0, 7), "before ");
    EXPECT_EQ(quit.row(2), std::string(80, ' '));
}

TEST(Commands, SearchJumpRestsBelowItsOwnLine) {
    struct Case {
        std::string argument;
        std::string searched;  // the field's text, folded
        int topLine;
    };
    // Line 80 holds "target here"; line 81 62 q's and an r, line 82 all 63 the field holds.
    const std::string q63(63, 'q');
    for (const Case& example : std::vector<Case>{
             {"target", "TARGET", 80}, {q63, std::string(63, 'Q'), 82}, {q63 + "qqq", std::string(63, 'Q'), 82}}) {
        Scenario scenario;
        scenario.document = withLine(80, 5, "jump ~/{" + example.argument + "}") + "target here\n" +
                            std::string(62, 'q') + "r\nx" + q63 + "\n";
        ScenarioRun run = runScenario(scenario);
        const auto& field = run.record().searchField;
        EXPECT_EQ(run.record().topLine, example.topLine) << example.argument.size() << " characters";
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(field.text), sizeof field.text).c_str(), example.searched);
        EXPECT_EQ(field.terminator, 0);
        EXPECT_EQ(run.record().searchLength, example.searched.size());
    }
}

TEST(Commands, BarCommandsDrawTheirBarAtOnce) {
    Scenario scenario;
    scenario.document = "~/H{New title}~/F{New keys}~/W\n";
    scenario.options.title = "TITLE";
    ScenarioRun run = runScenario(scenario);  // it ends in the wait, before the footer is refreshed
    EXPECT_EQ(run.row(0).substr(0, 10), "New title ");
    EXPECT_EQ(run.row(24).substr(0, 9), "New keys ");
}

TEST(Commands, PRestrictsTheKeysAndRReleasesThem) {
    for (const auto& [first, topLine] : std::vector<std::pair<std::string, int>>{{"~/P", 0}, {"~/P~/R", 23}}) {
        Scenario scenario;
        scenario.document = first + "\n" + numberedLines(60);
        scenario.keys.press("PgDn");
        ScenarioRun run = runScenario(scenario);
        EXPECT_EQ(run.record().topLine, topLine) << first;
    }
}

TEST(Commands, RunCommandBuildsTheTailAndWaitsForAKey) {
    struct Case {
        std::string argument;
        std::string tail;  // count byte, text, CR
    };
    for (const Case& example :
         std::vector<Case>{{"{DIR}", "\x06/C DIR\r"},
                           {"{}", "\x03/C \r"},
                           {"{" + std::string(130, 'c') + "}", "\x7E/C " + std::string(123, 'c') + "\r"},
                           {"{no brace", "\x0B/C no brace\r"}}) {
        Scenario scenario;
        scenario.document = "~/X" + example.argument + "\nsecond\n";
        scenario.environment = {"PATH=C:\\", "XCOMSPEC=wrong", "COMSPEC=C:\\SHELL.COM", "COMSPEC=C:\\OTHER.COM"};
        scenario.keys.press("Enter");
        ScenarioRun run = runScenario(scenario);
        ASSERT_EQ(run.machine().execs().size(), 1u) << example.argument;
        const pc::ExecRecord& exec = run.machine().execs()[0];
        EXPECT_EQ(exec.programPath, "wrong") << "the first COMSPEC= anywhere in the block decides";
        EXPECT_EQ(std::string(exec.commandTail.begin(), exec.commandTail.end()), example.tail);
        EXPECT_EQ(exec.parameterBlock[2], pc::programSegmentNumber);
        EXPECT_EQ(run.machine().memoryBlockParagraphs(), (run.executable.size() - 0x40 + 0x100 + 0x0F) / 16);
    }
}

TEST(Commands, RunCommandOwnsTheScreenThenTheViewReturnsToTheTop) {
    Scenario scenario;
    scenario.document = withLine(60, 30, "~/X{ECHO hi}");
    scenario.options.settings.directVideo = true;
    scenario.onExec = [](pc::Machine& machine, const pc::ExecRecord&) {
        CursorPosition cursor = machine.readCursor();
        EXPECT_EQ(cursor.row, 0);
        EXPECT_EQ(cursor.column, 0);
        EXPECT_EQ(machine.cellAttribute(12, 40), 0x1F);
        for (char c : std::string("hi\r\n"))
            machine.teletype(static_cast<uint8_t>(c));
    };
    scenario.keys.press("N").type("20").press("Enter");
    ScenarioRun waiting = runScenario(scenario);    // the script ends in the wait after the command
    EXPECT_EQ(waiting.record().topLine, 19);        // the view returns to the top only after the key
    EXPECT_EQ(waiting.row(0).substr(0, 3), "hi ");  // the command's output, then the message
    EXPECT_EQ(waiting.row(2).substr(0, 32), "Press any key to continue.......");

    scenario.keys.press("x");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.machine().execs().size(), 1u);
    EXPECT_EQ(run.record().topLine, 0);
    std::string output(run.machine().standardOutput().begin(), run.machine().standardOutput().end());
    EXPECT_NE(output.find("Press any key to continue......."), std::string::npos);
}

TEST(Commands, WithoutAnInterpreterNothingRunsButTheKeyWaitFollows) {
    Scenario scenario;
    scenario.document = withLine(60, 30, "~/X{DIR}");
    scenario.environment = {"PATH=C:\\"};
    scenario.keys.press("N").type("20").press("Enter").press("x");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.machine().execs().size(), 0u);
    std::string output(run.machine().standardOutput().begin(), run.machine().standardOutput().end());
    EXPECT_NE(output.find("Press any key"), std::string::npos);
    EXPECT_EQ(run.record().topLine, 0);
}

// A document of `count` lines in which every `every`-th line, from the first, is `content`.
std::string everyNthLine(int count, int every, const std::string& content) {
    std::string text;
    for (int line = 0; line < count; ++line)
        text += (line % every == 0 ? content : "line " + std::to_string(line)) + "\n";
    return text;
}

// Chains of moves without a wait run to the end they would reach one step at a time.
TEST(Commands, FiniteChainsOfMovesRunToTheirEnd) {
    struct Case {
        const char* name;
        std::string document;
        const char* keys;
        int topLine;
    };
    for (const Case& example :
         std::vector<Case>{{"a down in every line", everyNthLine(300, 1, "~/D down"), "", 277},
                           {"a down in every tenth line", everyNthLine(300, 10, "~/D down"), "", 277},
                           {"an up in every line, after End", everyNthLine(150, 1, "~/U up"), "End", 0}}) {
        Scenario scenario;
        scenario.document = example.document;
        if (*example.keys)
            scenario.keys.press(example.keys);
        ScenarioRun run = runScenario(scenario);
        EXPECT_EQ(run.record().topLine, example.topLine) << example.name;
        EXPECT_EQ(run.machine().runEnd(), pc::RunEnd::keysSpent) << example.name;
    }
}

// Commands that would bring their own line back forever are stopped once the repeat is certain: the
// window is drawn and the viewer waits for a key. A rule that stops later draws the window more often.
struct RunawayCase {
    const char* name;
    std::string document;
    size_t execs;
    int topLine;
    size_t mostClears;  // the start-up drawing included
};

class Runaway : public ::testing::TestWithParam<RunawayCase> {};

TEST_P(Runaway, StopsAndWaitsForAKey) {
    Scenario scenario;
    scenario.document = GetParam().document;
    scenario.keys.press("Enter");  // the key the command interpreter's message waits for, if any
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.machine().runEnd(), pc::RunEnd::keysSpent);
    EXPECT_EQ(run.machine().execs().size(), GetParam().execs);
    EXPECT_EQ(run.record().topLine, GetParam().topLine);
    EXPECT_LE(windowClears(run), GetParam().mostClears);
    EXPECT_EQ(run.row(24).substr(63, 4), "Row=");  // the footer was drawn
    EXPECT_EQ(run.row(22).substr(0, 5), "line ");  // so was the whole window
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Runaway,
    ::testing::Values(
        RunawayCase{"TopOnTheTopPage", documentWith(40, {{3, "~/T"}}, "line"), 0, 0, 2},
        RunawayCase{"RunOnTheTopPage", documentWith(40, {{3, "~/X{DIR}"}}, "line"), 1, 0, 2},
        RunawayCase{"TopRequestOnTheTopPage", documentWith(40, {{3, "~/Z"}}, "line"), 0, 0, 2},
        RunawayCase{"SearchFindingOnlyItself", documentWith(40, {{3, "~/{alone}"}}, "line"), 0, 3, 2},
        RunawayCase{"BookmarkRequestOnItsMarker", documentWith(40, {{0, "~#3~/3"}}, "line"), 0, 0, 2},
        // Down in row 5 and up in row 20 of the top page: the view swings between 4 and 5.
        RunawayCase{"MovesThatUndoEachOther", documentWith(60, {{4, "~/D"}, {19, "~/U"}}, "line"), 0, 5, 9},
        // A down in row 1 brings a return to the top into row 23, which brings the down back.
        RunawayCase{"DownIntoAReturnToTheTop", documentWith(60, {{0, "~/D"}, {23, "~/T"}}, "line"), 0, 1, 3},
        // Without its argument the command runs nothing and waits for no key.
        RunawayCase{"RunWithoutItsArgumentAboveADown", documentWith(40, {{1, "~/X"}, {2, "~/D"}}, "line"), 0, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// "~/X" on the top page runs its command once each time the view comes to the top, whatever brought
// it there; its own return to the top does not run it again.
TEST(Commands, RunOnTheTopPageRunsOnceForEveryWayToTheTop) {
    struct Case {
        const char* name;
        std::string laterLine;  // line 40, shown after PgDn
        const char* keyAfterPgDn;
    };
    for (const Case& example : std::vector<Case>{{"Home", "line 40", "Home"},
                                                 {"a return to the top", "~/T", ""},
                                                 {"a request for the top", "~/Z", ""},
                                                 {"a command run further down", "~/X{CD}", "Enter"}}) {
        Scenario scenario;
        scenario.document = documentWith(60, {{3, "~/X{DIR}"}, {40, example.laterLine}}, "line");
        scenario.keys.press("Enter").press("PgDn");  // the start-up run's key wait, then a page down
        if (*example.keyAfterPgDn)
            scenario.keys.press(example.keyAfterPgDn);
        scenario.keys.press("Enter");
        ScenarioRun run = runScenario(scenario);
        const auto& execs = run.machine().execs();
        ASSERT_EQ(execs.size(), std::string(example.laterLine).rfind("~/X", 0) == 0 ? 3u : 2u) << example.name;
        std::string last(execs.back().commandTail.begin(), execs.back().commandTail.end());
        EXPECT_EQ(last, "\x06/C DIR\r") << example.name;
        EXPECT_EQ(run.record().topLine, 0) << example.name;
        EXPECT_EQ(run.machine().runEnd(), pc::RunEnd::keysSpent) << example.name;
        EXPECT_EQ(run.row(23).substr(0, 7), "line 22") << example.name;
    }
}

// A bookmark request made in a pass whose repetition is stopped is still taken once the window is
// drawn: the stop refuses the repetition, not the jump that follows it.
TEST(Commands, BookmarkRequestSurvivesAStoppedRepetition) {
    struct Case {
        const char* name;
        LineReplacements repeating;
    };
    for (const Case& example :
         std::vector<Case>{{"a return to the top on the top page", {{3, "Back to top ~/T here"}}},
                           {"a request for the top on the top page", {{3, "Back to top ~/Z here"}}},
                           // Down in row 5 and up in row 20 of the top page: the view swings between 4 and 5.
                           {"moves that undo each other", {{4, "Down ~/D here"}, {19, "Up ~/U here"}}}}) {
        LineReplacements lines = example.repeating;
        lines.push_back({1, "Jump ~/3 later"});
        lines.push_back({50, "~#3Three"});
        Scenario scenario;
        scenario.document = documentWith(60, lines, "line");
        ScenarioRun run = runScenario(scenario);
        EXPECT_EQ(run.machine().runEnd(), pc::RunEnd::keysSpent) << example.name;
        EXPECT_EQ(run.record().topLine, 50) << example.name;
        EXPECT_EQ(run.row(24).substr(63, 8), "Row=0051") << example.name;
        EXPECT_EQ(run.row(1), "Three" + std::string(75, ' ')) << example.name;
        EXPECT_EQ(run.row(10).substr(0, 7), "line 59") << example.name;
        EXPECT_EQ(run.record().flags.pendingBookmark, 0) << example.name;
    }
}

// The jump that follows a stopped repetition is watched as well: when its page brings the
// repetition back, the chain stops for good at the top and the viewer waits for a key.
TEST(Commands, JumpIntoTheRepetitionItFollowedStopsThere) {
    Scenario scenario;
    scenario.document = documentWith(60, {{1, "Jump ~/3 later"}, {3, "~/T"}, {50, "~#3Three ~/T"}}, "line");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.machine().runEnd(), pc::RunEnd::keysSpent);
    EXPECT_EQ(run.record().topLine, 0);
    EXPECT_EQ(run.row(22).substr(0, 7), "line 21");
    EXPECT_LE(windowClears(run), 6u);  // the start-up drawing included
}

// A search jump stopped as a repeat copies at most 63 characters of its argument and leaves the rest
// unread, so the drawing goes on from there and draws it; the field is left as a search leaves it:
// folded, with searchLength its length.
TEST(Commands, StoppedSearchJumpDrawsWhatItDidNotRead) {
    struct Case {
        const char* name;
        std::string text;   // found only in the command's own line
        std::string after;  // what follows the text in that line
        std::string drawn;  // row 1 from column 0
    };
    std::string sixtyThree;
    for (int index = 0; index < 63; ++index)
        sixtyThree += static_cast<char>('a' + index % 26);
    for (const Case& example : std::vector<Case>{{"longer than the field", sixtyThree + "REST", "}shown", "REST}shown"},
                                                 {"as long as the field", sixtyThree, "}shown", "}shown"},
                                                 {"shorter than the field", "alone", "}shown", "shown"}}) {
        Scenario scenario;
        scenario.document = documentWith(40, {{0, "~/{" + example.text + example.after}}, "line");
        ScenarioRun run = runScenario(scenario);
        EXPECT_EQ(run.record().topLine, 0) << example.name;
        EXPECT_EQ(run.row(1), example.drawn + std::string(80 - example.drawn.size(), ' ')) << example.name;
        std::string kept = example.text.substr(0, 63);
        EXPECT_EQ(run.record().searchLength, kept.size()) << example.name;
        std::string folded;
        for (char c : kept)
            folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(run.record().searchField.text)), folded) << example.name;
    }
}

}  // namespace
}  // namespace lectern::testing

// The cycle and the key map: which keys reach which handler, restricted keys, the deferred requests
// in their order, and what draws nothing.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/case_name.h"
#include "support/scenario.h"

namespace lectern::testing {
namespace {

size_t callsOf(const ScenarioRun& run, const std::string& prefix) {
    const auto& trace = run.machine().trace();
    return static_cast<size_t>(
        std::count_if(trace.begin(), trace.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
}

// The calls made after the last key was read: what the last key drew.
std::vector<std::string> callsAfterLastKey(const ScenarioRun& run) {
    const auto& trace = run.machine().trace();
    auto last =
        std::find_if(trace.rbegin(), trace.rend(), [](const std::string& call) { return call.rfind("16.00", 0) == 0; });
    return std::vector<std::string>(last.base(), trace.end());
}

struct KeyCase {
    const char* key;
    int topLine;
    int columnOffset;
};

class CommandKey : public ::testing::TestWithParam<KeyCase> {};

// Keys are told apart by scan code: case, Ctrl, Alt and the keypad all act alike.
TEST_P(CommandKey, ReachesItsHandler) {
    Scenario scenario;
    scenario.document = numberedLines(100);
    scenario.keys.press("PgDn").press(GetParam().key);
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, GetParam().topLine);
    EXPECT_EQ(run.record().columnOffset, GetParam().columnOffset);
}

INSTANTIATE_TEST_SUITE_P(Keys, CommandKey,
                         ::testing::Values(KeyCase{"Keypad2", 24, 0}, KeyCase{"Keypad9", 0, 0}, KeyCase{"Down", 24, 0},
                                           KeyCase{"Right", 23, 20}, KeyCase{"Shift+F1", 23, 0}, KeyCase{"Ins", 23, 0},
                                           KeyCase{"Space", 23, 0}, KeyCase{"Enter", 23, 0}),
                         [](const auto& info) { return caseName(info.param.key); });

TEST(Cycle, PatchedScanCodeTableRemapsKeys) {
    Scenario scenario;
    scenario.document = numberedLines(100);
    scenario.patchRecord = [](ImageData& record) { record.scanCodeTable[6] = 0x39; };  // PgDn on Space
    scenario.keys.press("Space").press("PgDn");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, 23);
}

TEST(Cycle, RestrictedKeysLetOnlyFunctionKeysAndEscThrough) {
    Scenario scenario;
    scenario.document = "~#1top\n" + numberedLines(60) + "~#2marked\n";
    scenario.options.settings.keysRestricted = true;
    scenario.keys.press("PgDn").press("Left").press("s").press("F2").press("T").press("Esc");
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, 61);           // F2 jumped; PgDn and T did nothing
    EXPECT_EQ(run.record().flags.directVideo, 1);  // S still toggles
    EXPECT_EQ(run.machine().exitCode(), 0);
}

TEST(Cycle, UpAndPgUpAtTheTopDrawNothing) {
    for (const char* key : {"Up", "PgUp"}) {
        Scenario scenario;
        scenario.document = numberedLines(50);
        scenario.keys.press(key).press("Down");
        ScenarioRun run = runScenario(scenario);
        // Only the key reads between the first drawing and Down's own scroll.
        const auto& trace = run.machine().trace();
        auto first = std::find_if(trace.begin(), trace.end(),
                                  [](const std::string& call) { return call.rfind("16.00", 0) == 0; });
        ASSERT_NE(first, trace.end());
        EXPECT_EQ((first + 1)->substr(0, 5), "16.00") << key << " drew " << *(first + 1);
    }
}

TEST(Cycle, QuitAndBookmarkInOnePassQuitAfterTheFooter) {
    Scenario scenario;
    scenario.document = "one\ntwo ~/1~/Q\nthree\n~#1four\n";
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.machine().exitCode(), 0);
    EXPECT_EQ(run.row(2).substr(0, 4), "two ");
    EXPECT_EQ(run.row(3), std::string(80, ' '));  // no row after the quit request is drawn
    EXPECT_EQ(run.record().topLine, 0);           // quitting came first
    EXPECT_EQ(callsOf(run, "16.00"), 0u);         // and no key was waited for
}

// The requests left by the first page (and a stored search) are served in the order quit,
// bookmark, search, motion; a jump drops the auto-scroll request.
struct RequestCase {
    const char* name;
    std::string document;
    const char* storedSearch;
    int topLine;
};

class DeferredRequests : public ::testing::TestWithParam<RequestCase> {};

TEST_P(DeferredRequests, AreServedInTheirOrder) {
    Scenario scenario;
    scenario.document = GetParam().document;
    if (*GetParam().storedSearch)
        scenario.options.settings.searchText = GetParam().storedSearch;
    ScenarioRun run = runScenario(scenario);
    EXPECT_EQ(run.record().topLine, GetParam().topLine);
    EXPECT_EQ(run.record().flags.pendingMotion, 0);
    EXPECT_EQ(run.record().flags.pendingBookmark, 0);
    EXPECT_EQ(run.record().flags.pendingSearch, 0);
}

// Bookmark first: the jump to line 41 comes before the search, which then goes on from there to
// line 82; the other way round the search would find line 82 and the bookmark wrap back to 41.
INSTANTIATE_TEST_SUITE_P(
    Cycle, DeferredRequests,
    ::testing::Values(
        RequestCase{"BookmarkDropsTheAutoScroll", "~/S~/2\n" + numberedLines(40) + "~#2here\n", "", 41},
        RequestCase{"StoredSearchDropsTheAutoScroll", "~/S\n" + numberedLines(40) + "needle\n", "needle", 41},
        RequestCase{"BookmarkBeforeSearch", "~/2\n" + numberedLines(40) + "~#2here\n" + numberedLines(40) + "needle\n",
                    "needle", 82}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cycle, EscQuitsWithFooterRowBlankAndCursorParked) {
    Scenario scenario;
    scenario.document = numberedLines(5);
    scenario.options.settings.directVideo = true;
    scenario.keys.press("Esc");
    ScenarioRun run = runScenario(scenario);
    std::vector<std::string> last = callsAfterLastKey(run);
    ASSERT_GE(last.size(), 2u);
    EXPECT_EQ(last[0].substr(0, 5), "10.07");  // row 24 blanked through the BIOS
    EXPECT_EQ(run.machine().readCursor().row, 23);
    EXPECT_EQ(run.machine().cellAttribute(24, 0), 0x17);
    EXPECT_EQ(run.row(1).substr(0, 6), "Line 1");
}

}  // namespace
}  // namespace lectern::testing

// The pager's keys on their own: what the host sends the viewer, or does itself, for each key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/terminal/pager_keys.h"

namespace lectern::terminal {
namespace {

constexpr Keystroke goToLine{'n', 0x31};
constexpr Keystroke home{0x00, 0x47};
constexpr Keystroke end{0x00, 0x4F};
constexpr Keystroke down{0x00, 0x50};
constexpr Keystroke find{'f', 0x21};
constexpr Keystroke enter{0x0D, 0x1C};

std::vector<std::string> pagerLines(int count) {
    std::vector<std::string> lines;
    for (int line = 1; line <= count; ++line)
        lines.push_back(line == 5 ? "line 5 holds the needle" : "line " + std::to_string(line));
    return lines;
}

Keystroke typed(char character) { return Keystroke{static_cast<uint8_t>(character), 0}; }

// The response to the keys typed one after another at top line `top`: the last key's.
std::optional<PagerResponse> afterTyping(PagerKeys& keys, const std::string& text, int top) {
    std::optional<PagerResponse> response;
    for (char character : text)
        response = keys.take(typed(character), top, "");
    return response;
}

std::string digitsOf(const std::vector<Keystroke>& keys) {
    std::string digits;
    for (const Keystroke& key : keys)
        if (key.character >= '0' && key.character <= '9')
            digits += static_cast<char>(key.character);
    return digits;
}

bool sameKey(const Keystroke& left, const Keystroke& right) {
    return left.character == right.character && left.scanCode == right.scanCode;
}

TEST(PagerKeysTest, aNumberBeforeGGoesToThatLineThroughTheViewersGoToLine) {
    PagerKeys keys(pagerLines(100));
    std::optional<PagerResponse> response = afterTyping(keys, "50g", 0);
    ASSERT_TRUE(response);
    ASSERT_GE(response->keys.size(), 4u);
    EXPECT_TRUE(sameKey(response->keys[0], goToLine));
    EXPECT_TRUE(sameKey(response->keys[1], home)) << "the field's old text is cleared first";
    EXPECT_EQ(digitsOf(response->keys), "50");
    EXPECT_TRUE(sameKey(response->keys.back(), enter));
    // The count is spent: G alone goes to the end.
    response = afterTyping(keys, "G", 49);
    ASSERT_TRUE(response);
    ASSERT_EQ(response->keys.size(), 1u);
    EXPECT_TRUE(sameKey(response->keys[0], end));
}

TEST(PagerKeysTest, aLineBeyondWhatTheFieldTakesIsReachedALineAtATime) {
    PagerKeys keys(pagerLines(20000));
    std::optional<PagerResponse> response = afterTyping(keys, "12000g", 0);
    ASSERT_TRUE(response);
    EXPECT_EQ(digitsOf(response->keys), "9999");
    int downs = 0;
    for (const Keystroke& key : response->keys)
        downs += sameKey(key, down);
    EXPECT_EQ(downs, 12000 - 9999);
}

TEST(PagerKeysTest, aCountGoesOnlyToTheCommandItStandsBefore) {
    PagerKeys keys(pagerLines(100));
    std::optional<PagerResponse> response = afterTyping(keys, "7/", 0);
    ASSERT_TRUE(response);
    ASSERT_EQ(response->keys.size(), 1u);
    EXPECT_TRUE(sameKey(response->keys[0], find));
    response = afterTyping(keys, "3j", 0);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->keys.size(), 3u);
}

// Keys that name nothing the pager knows do nothing, and keys outside the table are the viewer's.
TEST(PagerKeysTest, doesNothingForMarksAndJumpsNotMadeAndLeavesOtherKeysToTheViewer) {
    struct Case {
        const char* typed;
        bool theViewers;
    };
    for (const Case& entry : std::vector<Case>{{"''", false}, {"'z", false}, {"mz", false}, {"F", true}, {"T", true}}) {
        SCOPED_TRACE(entry.typed);
        PagerKeys keys(pagerLines(100));
        std::optional<PagerResponse> response = afterTyping(keys, entry.typed, 10);
        ASSERT_EQ(!response, entry.theViewers);
        if (response) {
            EXPECT_TRUE(response->keys.empty());
            EXPECT_EQ(response->host, PagerResponse::Host::none);
        }
    }
}

TEST(PagerKeysTest, searchesBackFromTheScreensLastLineAndSaysWhenNothingIsFound) {
    PagerKeys keys(pagerLines(100));
    // From top line 0 the screen's lines are 0 to 22: line 5 (index 4) is found there.
    PagerResponse found = keys.searchBackward("NEEDLE", 0);
    EXPECT_EQ(found.found, std::optional<std::string>("NEEDLE"));
    EXPECT_EQ(digitsOf(found.keys), "5");
    // Again (n after ?) starts above the top line: nothing is above line 5.
    std::optional<PagerResponse> again = keys.take(typed('n'), 4, "");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->host, PagerResponse::Host::notFound);
    EXPECT_TRUE(again->keys.empty());
    // N goes the other way, forward from below the top line: nothing below either.
    std::optional<PagerResponse> reversed = keys.take(typed('N'), 4, "");
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->host, PagerResponse::Host::notFound);
    EXPECT_EQ(keys.searchBackward("hay", 50).host, PagerResponse::Host::notFound);
}

}  // namespace
}  // namespace lectern::terminal

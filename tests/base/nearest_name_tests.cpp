// The nearest name for "did you mean": the distance it is chosen by, and how near is near enough.

#include <gtest/gtest.h>

#include "base/nearest_name.h"

namespace lectern {
namespace {

TEST(NearestNameTest, CountsASwapOfNeighboursAsOneEdit) {
    const struct {
        const char* first;
        const char* second;
        size_t distance;
    } cases[] = {
        {"", "", 0},
        {"", "show", 4},
        {"show", "show", 0},
        {"shwo", "show", 1},  // neighbours swapped
        {"lnit", "lint", 1},
        {"buld", "build", 1},   // one left out
        {"bxild", "build", 1},  // one wrong
        {"ab", "ba", 1},
        {"ca", "abc", 2},         // swapped, then a letter put between them
        {"abcdef", "badcfe", 3},  // three swaps
        {"PageDown", "PgDn", 4},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(damerauLevenshteinDistance(test.first, test.second), test.distance)
            << test.first << " " << test.second;
        EXPECT_EQ(damerauLevenshteinDistance(test.second, test.first), test.distance)
            << test.second << " " << test.first;
    }
}

TEST(NearestNameTest, NamesTheNearestCandidateOnlyWhenItIsASlip) {
    const std::vector<std::string> commands = {"build", "lint", "info", "extract", "show", "snapshot", "html", "help"};
    EXPECT_EQ(closestName("shwo", commands), "show");
    EXPECT_EQ(closestName("lnit", commands), "lint");
    EXPECT_EQ(closestName("snpashot", commands), "snapshot");
    EXPECT_EQ(closestName("frobnicate", commands), std::nullopt);
    // A short name may be one edit away, no more: "xy" is two from "html" and "help" alike.
    EXPECT_EQ(closestName("xy", commands), std::nullopt);
    EXPECT_EQ(closestName("SHWO", commands), std::nullopt);
    EXPECT_EQ(closestName("SHWO", commands, LetterCase::ignored), "show");
}

}  // namespace
}  // namespace lectern

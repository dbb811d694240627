// The real-time tick count.

#include <gtest/gtest.h>

#include "frontend/common/tick_clock.h"

namespace lectern::common {
namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;

// Checks TickClock on invented time points, so no test waits: from time to tick count, from a tick
// back to its start, and from a running count to one within the day.
const TickClock::TimePoint origin{};

TEST(TickClock, countsAtThePcsRate) {
    TickClock clock(0, origin);
    EXPECT_EQ(clock.ticksAt(origin), 0u);
    EXPECT_EQ(clock.ticksAt(origin + seconds(1)), 18u);
    EXPECT_EQ(clock.ticksAt(origin + seconds(10)), 182u);
    EXPECT_EQ(clock.ticksAt(origin + seconds(3600)), 65543u);  // the low word wraps within an hour
}

TEST(TickClock, startsAtTheTimeOfDay) {
    const uint64_t noon = 12ull * 3600 * 1'000'000'000;
    TickClock clock(noon, origin);
    EXPECT_EQ(clock.ticksAt(origin), 786521u);  // 0C0059h, about half of the 1800B0h ticks of a day
}

// The clock starts about 2.25 ticks into the day, so 3 is the first tick to begin after the
// origin. timeOfTick has to round up to a whole nanosecond: rounded down, the start would still
// count as the tick before.
TEST(TickClock, knowsTheFirstMomentOfEachTick) {
    TickClock clock(123'456'789, origin);
    for (uint64_t tick : {3ull, 4ull, 1000ull, 65536ull}) {
        TickClock::TimePoint start = clock.timeOfTick(tick);
        EXPECT_EQ(clock.ticksAt(start), tick);
        EXPECT_EQ(clock.ticksAt(start - nanoseconds(1)), tick - 1);
    }
}

TEST(TickClock, goesBackToZeroAtMidnight) {
    EXPECT_EQ(TickClock::timeOfDay(0x1800AF), 0x1800AFu);
    EXPECT_EQ(TickClock::timeOfDay(0x1800B0), 0u);
    EXPECT_EQ(TickClock::timeOfDay(0x1800B0 + 5), 5u);
}

}  // namespace
}  // namespace lectern::common

#pragma once
// The BIOS time of day on the host: timer ticks since midnight at the PC's rate of 1193182 / 65536
// (about 18.2065) a second, taken from the local time once and then from a monotonic clock, so that
// the count never jumps when the wall clock is set and the time of the next tick is known exactly.

#include <chrono>
#include <cstdint>

namespace lectern::common {

class TickClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Starts at the local time of day now.
    TickClock();
    // Starts at a given number of nanoseconds after midnight at the moment `origin` (for tests).
    TickClock(uint64_t nanosecondsAfterMidnight, TimePoint origin);

    // Ticks counted from the start day's midnight, not wrapped at the end of the day.
    uint64_t ticksAt(TimePoint time) const;
    uint64_t ticksNow() const { return ticksAt(std::chrono::steady_clock::now()); }
    // The moment the count reaches `tick`.
    TimePoint timeOfTick(uint64_t tick) const;

    // What the BIOS reports for a count: ticks since the last midnight.
    static uint32_t timeOfDay(uint64_t tick);

private:
    uint64_t nanosecondsAfterMidnight_ = 0;
    TimePoint origin_;
};

}  // namespace lectern::common

// The tick clock. The PC's timer runs at 1193182 Hz and counts a tick every 65536 of its cycles.

#include "frontend/common/tick_clock.h"

#include <ctime>

#include "platform/pc/input_source.h"

namespace lectern::common {
namespace {

constexpr uint64_t timerHertz = 1193182;
constexpr uint64_t cyclesPerTick = 65536;
constexpr uint64_t nanosecondsPerSecond = 1'000'000'000;

uint64_t localNanosecondsAfterMidnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    uint64_t seconds = static_cast<uint64_t>(local.tm_hour) * 3600 + static_cast<uint64_t>(local.tm_min) * 60 +
                       static_cast<uint64_t>(local.tm_sec % 60);
    return seconds * nanosecondsPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace

TickClock::TickClock() : TickClock(localNanosecondsAfterMidnight(), std::chrono::steady_clock::now()) {}

TickClock::TickClock(uint64_t nanosecondsAfterMidnight, TimePoint origin)
    : nanosecondsAfterMidnight_(nanosecondsAfterMidnight), origin_(origin) {}

uint64_t TickClock::ticksAt(TimePoint time) const {
    auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(time - origin_).count();
    uint64_t nanoseconds = nanosecondsAfterMidnight_ + static_cast<uint64_t>(elapsed > 0 ? elapsed : 0);
    // The product overflows 64 bits after about four hours.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(nanoseconds) * timerHertz /
                                 (cyclesPerTick * nanosecondsPerSecond));
}

TickClock::TimePoint TickClock::timeOfTick(uint64_t tick) const {
    // The first nanosecond at which ticksAt reaches `tick`: the quotient rounded up.
    unsigned __int128 scaled = static_cast<unsigned __int128>(tick) * cyclesPerTick * nanosecondsPerSecond;
    auto nanoseconds = static_cast<uint64_t>((scaled + timerHertz - 1) / timerHertz);
    auto sinceOrigin = static_cast<int64_t>(nanoseconds) - static_cast<int64_t>(nanosecondsAfterMidnight_);
    return origin_ + std::chrono::nanoseconds(sinceOrigin);
}

uint32_t TickClock::timeOfDay(uint64_t tick) { return static_cast<uint32_t>(tick % pc::ticksPerDay); }

}  // namespace lectern::common

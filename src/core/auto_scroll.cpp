// Auto-scroll. The speed is a mask on the low word of the tick count, the complement of the period
// less one, so a wait ends when the count reaches the next multiple of the period.

#include "core/auto_scroll.h"

#include "console/services.h"
#include "core/navigation.h"
#include "image/segment.h"
#include "shared/characters.h"
#include "shared/key_handlers.h"
#include "shared/redirections.h"
#include "shared/scan_codes.h"

namespace lectern {
namespace {

constexpr uint16_t startMask = 0xFFF8;    // 8 ticks
constexpr uint16_t fastestMask = 0xFFFF;  // 1 tick
constexpr uint16_t slowestMask = 0xFF00;  // 256 ticks

enum class KeyVerdict : uint8_t { wait, stop };

// Reads the keys waiting before a wait: speed changes, a pause, or the key that stops the scroll,
// which stays in the buffer for the cycle to read.
KeyVerdict checkKeys(uint16_t& tickMask) {
    Keystroke key;
    while (checkKey(key)) {
        if (key.scanCode == insertScanCode) {
            readKey();
            if (tickMask != fastestMask)
                tickMask = static_cast<uint16_t>(tickMask >> 1 | 0x8000);
            continue;
        }
        if (key.scanCode == deleteScanCode) {
            readKey();
            if (tickMask != slowestMask)
                tickMask = static_cast<uint16_t>(tickMask << 1);
            continue;
        }
        if (key.character == spaceCharacter) {
            readKey();
            while (!checkKey(key)) {
            }
            if (key.character == spaceCharacter) {
                readKey();
                return KeyVerdict::wait;
            }
        }
        return KeyVerdict::stop;
    }
    return KeyVerdict::wait;
}

void waitForPeriodBoundary(uint16_t tickMask) {
    beginChain();  // the viewer waits: no drawing can run away from here
    uint32_t start = readTickCount();
    uint16_t high = static_cast<uint16_t>(start >> 16);
    uint16_t low = static_cast<uint16_t>(start) & tickMask;
    for (;;) {
        uint32_t now = readTickCount();
        if (static_cast<uint16_t>(now >> 16) != high || (static_cast<uint16_t>(now) & tickMask) != low)
            return;
    }
}

bool motionStillOurs(uint8_t ownMotion) {
    uint8_t motion = flags().pendingMotion;
    return motion == motionNone || motion == ownMotion;
}

}  // namespace

Stage autoScroll(ScrollDirection direction) {
    image().autoScrollDirection = static_cast<uint8_t>(direction);
    uint16_t tickMask = startMask;
    for (;;) {
        if (checkKeys(tickMask) == KeyVerdict::stop) {
            flags().pendingMotion = motionNone;
            return Stage::cycleRefresh;
        }
        waitForPeriodBoundary(tickMask);
        if (direction == ScrollDirection::forward) {
            Stage stage = lineDown();
            if (stage != Stage::goOn)
                return stage;
            if (!motionStillOurs(motionForward))
                return Stage::cycleRefresh;
        } else {
            if (image().topLine == 0)
                return Stage::cycleRefresh;
            Stage stage = lineUp();
            if (stage != Stage::goOn)
                return stage;
            if (!motionStillOurs(motionBackward))
                return Stage::cycleRefresh;
        }
    }
}

extern "C" {
Stage autoScrollForward(uint8_t) { return autoScroll(ScrollDirection::forward); }
Stage autoScrollBackward(uint8_t) { return autoScroll(ScrollDirection::backward); }
}

}  // namespace lectern

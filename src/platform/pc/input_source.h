#pragma once
// Where the emulated PC's keystrokes and time come from. The machine asks its input source for every
// keyboard and clock service, so one model serves a test's key script on a deterministic clock and
// the terminal's real keyboard on a real 18.2 Hz clock alike. A source that waits (a real keyboard,
// a real clock) should sleep in these calls rather than spin: the viewer polls them in tight loops.

#include <cstdint>
#include <optional>
#include <vector>

#include "console/services.h"

namespace lectern::pc {

enum class KeyState {
    available,   // a keystroke is there
    none,        // no keystroke yet
    inputEnded,  // none will ever come: the run ends
};

struct KeyPoll {
    KeyState state = KeyState::none;
    Keystroke keystroke{0, 0};
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // INT 16h 01h: the first keystroke waiting, without taking it.
    virtual KeyPoll checkKey() = 0;
    // INT 16h 00h: takes the first keystroke, waiting for it as long as it takes; never `none`.
    virtual KeyPoll readKey() = 0;
    // INT 1Ah 00h: timer ticks since midnight; empty when time has run out for good (the run ends).
    virtual std::optional<uint32_t> readTickCount() = 0;
};

// The number of timer ticks in a day; the count goes back to 0 at midnight.
constexpr uint32_t ticksPerDay = 0x1800B0;

// Clock resolution of the scripted clock: every poll of the clock or the keyboard advances time by
// one sixteenth of a tick, so busy-polling code moves time on identically on both targets.
constexpr uint32_t pollsPerTick = 16;

// A keystroke of a key script, due at a tick counted from the start of the run: it is not seen before
// the clock reaches that tick.
struct ScriptedKey {
    Keystroke keystroke{0, 0};
    uint32_t dueTick = 0;
};

// The default input: a key script on a clock that moves on by a fixed step per poll and jumps ahead
// when the program waits for a key that is not due yet. When the script is spent, a key read, or a
// key check once the clock has reached the end tick, ends the input.
class ScriptedInput : public InputSource {
public:
    // endTick defaults to the due tick of the last key.
    void setKeys(std::vector<ScriptedKey> keys, std::optional<uint32_t> endTick = std::nullopt);
    // The tick count the clock shows at the start of the run (ticks since midnight).
    void setStartTick(uint32_t tick) { startTick_ = tick % ticksPerDay; }
    // How long after the end of the script the clock may still be read before the run is ended as
    // one that never comes back for a key.
    void setIdleLimit(uint32_t ticks) { idleLimitTicks_ = ticks; }

    KeyPoll checkKey() override;
    KeyPoll readKey() override;
    std::optional<uint32_t> readTickCount() override;

    // Ticks since the start of the run (not since midnight).
    uint32_t elapsedTicks() const { return static_cast<uint32_t>(polls_ / pollsPerTick); }
    bool spent() const { return nextKey_ >= keys_.size(); }
    size_t keysTaken() const { return nextKey_; }

private:
    uint32_t endTick() const;
    bool nextKeyDue() const { return !spent() && keys_[nextKey_].dueTick <= elapsedTicks(); }

    std::vector<ScriptedKey> keys_;
    size_t nextKey_ = 0;
    std::optional<uint32_t> endTick_;
    uint64_t polls_ = 0;  // time since the start of the run, in sixteenths of a tick
    uint32_t startTick_ = 0;
    uint32_t idleLimitTicks_ = 0x10000;  // one hour
};

}  // namespace lectern::pc

// The key script and its deterministic clock.

#include "platform/pc/input_source.h"

#include <algorithm>

namespace lectern::pc {

// Starts the script again at its first key; polls_, which carries the clock, is left as it stands.
void ScriptedInput::setKeys(std::vector<ScriptedKey> keys, std::optional<uint32_t> endTick) {
    keys_ = std::move(keys);
    nextKey_ = 0;
    endTick_ = endTick;
}

// An explicit end wins even when it comes before the last key.
uint32_t ScriptedInput::endTick() const {
    if (endTick_)
        return *endTick_;
    return keys_.empty() ? 0 : keys_.back().dueTick;
}

KeyPoll ScriptedInput::checkKey() {
    KeyPoll poll;
    if (nextKeyDue())
        poll = KeyPoll{KeyState::available, keys_[nextKey_].keystroke};
    else if (spent() && elapsedTicks() >= endTick())
        poll.state = KeyState::inputEnded;
    // Counted after the answer is chosen, so this check moves the clock only for later calls.
    ++polls_;
    return poll;
}

KeyPoll ScriptedInput::readKey() {
    if (spent())
        return KeyPoll{KeyState::inputEnded, Keystroke{0, 0}};
    // Taken even when not yet due: raising polls_ to the key's tick stands for the wait, and max
    // keeps the clock from running back.
    const ScriptedKey& key = keys_[nextKey_++];
    // The program waits until the key is pressed.
    polls_ = std::max<uint64_t>(polls_, static_cast<uint64_t>(key.dueTick) * pollsPerTick);
    return KeyPoll{KeyState::available, key.keystroke};
}

std::optional<uint32_t> ScriptedInput::readTickCount() {
    uint32_t lastKeyTick = keys_.empty() ? 0 : keys_.back().dueTick;
    // With an end at 100, the last key at 40 and an idle limit of 50, tick 150 still gets a count
    // and 151 gets none.
    uint64_t horizon = static_cast<uint64_t>(std::max(endTick(), lastKeyTick)) + idleLimitTicks_;
    if (elapsedTicks() > horizon)
        return std::nullopt;
    uint32_t tick = static_cast<uint32_t>((startTick_ + polls_ / pollsPerTick) % ticksPerDay);
    ++polls_;
    return tick;
}

}  // namespace lectern::pc

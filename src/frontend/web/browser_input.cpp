// The browser input: waitForPage is the only place it waits.

#include "frontend/web/browser_input.h"

#include <chrono>

#include "frontend/common/command_wait.h"
#include "frontend/web/page_calls.h"

namespace lectern::web {
namespace {

// A clock read waits once it would give the same tick this many times in a row.
constexpr int readsBeforeWaiting = 2;

}  // namespace

pc::KeyPoll BrowserInput::checkKey() {
    if (!keys_.empty()) {
        emptyChecks_ = 0;
        return firstKey();
    }
    if (emptyChecks_ > 0) {
        // With no clock read between two empty checks, the program can tell nothing from the time
        // that passes: it waits for a key, and so does the page, with no timer.
        wait(std::nullopt);
        if (!keys_.empty()) {
            emptyChecks_ = 0;
            return firstKey();
        }
    }
    ++emptyChecks_;
    return pc::KeyPoll{pc::KeyState::none, {0, 0}};
}

pc::KeyPoll BrowserInput::readKey() {
    emptyChecks_ = 0;
    const bool commandKey = common::waitsForCommandKey(machine_);
    if (commandKey && searchWatch_)
        showSearchOutcome();
    while (keys_.empty())
        wait(std::nullopt);
    Keystroke keystroke = keys_.front();
    keys_.pop_front();
    if (searchWatch_)
        commandKey ? searchWatch_->commandKeyTaken(keystroke) : searchWatch_->keyTaken(keystroke);
    return pc::KeyPoll{pc::KeyState::available, keystroke};
}

void BrowserInput::showSearchOutcome() {
    std::optional<common::SearchOutcome> outcome =
        searchWatch_->commandAwaited(machine_.programMemory().data(), machine_.videoMemory().data());
    if (outcome)
        markSearchOutcome(outcome->markedCells, outcome->found ? "" : common::notFoundNotice);
}

std::optional<uint32_t> BrowserInput::readTickCount() {
    emptyChecks_ = 0;
    uint64_t tick = clock_.ticksNow();
    if (tick == lastTick_ && sameTickReads_ >= readsBeforeWaiting) {
        // A key typed meanwhile ends the wait early; the loop reading the clock looks at the keyboard
        // soon enough, and the tick it then reads is still the right one.
        wait(lastTick_ + 1);
        tick = clock_.ticksNow();
    }
    if (tick == lastTick_) {
        ++sameTickReads_;
    } else {
        lastTick_ = tick;
        sameTickReads_ = 1;
    }
    return common::TickClock::timeOfDay(tick);
}

void BrowserInput::type(Keystroke keystroke) {
    if (keys_.size() < keyBufferSize)
        keys_.push_back(keystroke);
}

void BrowserInput::paste(const std::vector<Keystroke>& keystrokes) {
    keys_.insert(keys_.end(), keystrokes.begin(), keystrokes.end());
}

void BrowserInput::wait(std::optional<uint64_t> untilTick) {
    presentScreen(machine_.videoMemory().data(), machine_.cursor().row, machine_.cursor().column);
    if (!untilTick) {
        waitForPage(-1);
        return;
    }
    auto remaining = clock_.timeOfTick(*untilTick) - std::chrono::steady_clock::now();
    if (remaining <= std::chrono::steady_clock::duration::zero())
        return;
    // Whole milliseconds, rounded up, and one more: the browser's timers may fire a little before
    // the time asked for by the clock the ticks come from, and a wait that ends before the tick
    // only leads to another.
    auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(remaining).count() + 1;
    waitForPage(static_cast<double>(milliseconds));
}

}  // namespace lectern::web

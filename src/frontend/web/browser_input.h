#pragma once
// The emulated PC's keyboard and clock in a browser: keystrokes the page hands over as the reader
// types or pastes, and the time of day at 18.2 ticks a second from the browser's monotonic clock.
//
// The viewer polls both in tight loops, as a PC program may, and a browser page must never do that
// on its main thread. As on the terminal, a poll that cannot see anything new gives the browser its
// event loop instead of returning at once: a clock read that would give the same tick for the third
// time in a row waits until the next tick, a key check that follows an empty key check with no clock
// read between them waits until a key comes (a program that does not look at the clock cannot tell
// the difference), and a key read waits for a key. The program sees what it would see
// polling a PC, while an idle or auto-scrolling page uses next to no processor time. Before any wait
// the page is given the screen to draw.
//
// With a search watch, each wait for a command key first gives the page what the search that ran
// since the last one found (see frontend/common/found_text.h), for it to mark until the next key.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "frontend/common/found_text.h"
#include "frontend/common/tick_clock.h"
#include "platform/pc/input_source.h"
#include "platform/pc/machine.h"

namespace lectern::web {

// The BIOS keyboard buffer holds 15 keystrokes; keys typed beyond that are lost, as on a PC.
constexpr size_t keyBufferSize = 15;

class BrowserInput : public pc::InputSource {
public:
    BrowserInput(const pc::Machine& machine, common::SearchWatch* searchWatch)
        : machine_(machine), searchWatch_(searchWatch) {}

    pc::KeyPoll checkKey() override;
    pc::KeyPoll readKey() override;
    std::optional<uint32_t> readTickCount() override;

    // A keystroke typed, as far as the keyboard buffer takes it.
    void type(Keystroke keystroke);
    // The keystrokes of pasted text: every one arrives, however many, since a paste goes into a
    // prompt whole.
    void paste(const std::vector<Keystroke>& keystrokes);

private:
    void wait(std::optional<uint64_t> untilTick);
    void showSearchOutcome();
    pc::KeyPoll firstKey() const { return pc::KeyPoll{pc::KeyState::available, keys_.front()}; }

    const pc::Machine& machine_;
    common::SearchWatch* searchWatch_;
    common::TickClock clock_;
    std::deque<Keystroke> keys_;
    uint64_t lastTick_ = 0;
    int sameTickReads_ = 0;
    int emptyChecks_ = 0;
};

}  // namespace lectern::web

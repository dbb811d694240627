#pragma once
// The emulated PC's keyboard and clock on the terminal: keys the reader types, decoded and turned
// into PC keystrokes, and the time of day at 18.2 ticks a second.
//
// The viewer polls both in tight loops, as a PC program may. Here a poll that cannot see anything new
// sleeps instead of returning at once: a clock read that would give the same tick for the third time
// in a row sleeps until the next tick, and a key check that follows an empty key check with nothing
// in between sleeps until a key comes or the next tick, whichever is first. What the program sees
// is what it would see polling a PC (the count still changes exactly at the tick, a key still shows
// as soon as it is typed), but an idle or auto-scrolling viewer uses next to no processor time.
// Before any sleep the screen is brought up to date, so what the program drew shows at once.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "frontend/terminal/key_decoder.h"
#include "frontend/terminal/signal_watch.h"
#include "frontend/terminal/terminal_screen.h"
#include "frontend/terminal/tick_clock.h"
#include "platform/pc/input_source.h"
#include "platform/pc/machine.h"

namespace lectern::terminal {

// The BIOS keyboard buffer holds 15 keystrokes; keys typed beyond that are lost, as on a PC, so that
// a held key cannot run far ahead of the screen.
constexpr size_t keyBufferSize = 15;

class TerminalInput : public pc::InputSource {
public:
    TerminalInput(TerminalScreen& screen, SignalWatch& signals, const pc::Machine& machine);

    pc::KeyPoll checkKey() override;
    pc::KeyPoll readKey() override;
    std::optional<uint32_t> readTickCount() override;

    // A key for the host's own question, read past the program: what was typed before the question
    // is dropped, so that no key meant for the viewer answers it. Empty when the input ends first.
    std::optional<Keystroke> readHostKey();

    // Asked now and then while code that is not this lectern's runs, which may loop without ever
    // asking for a key: whether the reader wants the run ended. True once a signal has asked the
    // session to end, the terminal has closed, or Esc has been typed and the program has not looked
    // at the keyboard for a second since.
    bool readerEndsRun();

    // What ended the input: a signal that asks the session to end, or the terminal closing.
    std::optional<int> endingSignal() const { return endingSignal_; }
    bool terminalClosed() const { return terminalClosed_; }

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    enum class EndOnKey : bool { no, yes };

    bool ended() const { return endingSignal_ || terminalClosed_; }
    // Draws the screen, then waits for the terminal until the deadline (without one: until a key),
    // taking keys and signals as they come; with EndOnKey::yes the wait ends when a key is queued.
    void wait(std::optional<TimePoint> deadline, EndOnKey endOnKey, CursorUse cursor);
    // Takes what the terminal has sent without waiting.
    void takeWaitingInput();
    void readTerminal();
    // Queues the PC keystrokes of decoded keys, as far as the keyboard buffer takes them.
    void queueKeys(const std::vector<TerminalKey>& keys);
    // The program checks or reads the keyboard.
    void noteKeyboardLook();
    void handleSignals(CursorUse cursor);
    void finishEscapeIfDue();
    pc::KeyPoll firstKey() const { return pc::KeyPoll{pc::KeyState::available, keys_.front()}; }

    TerminalScreen& screen_;
    SignalWatch& signals_;
    const pc::Machine& machine_;
    KeyDecoder decoder_;
    TickClock clock_;
    std::deque<Keystroke> keys_;
    TimePoint lastInput_{};
    uint64_t lastTick_ = 0;
    int sameTickReads_ = 0;
    int emptyChecks_ = 0;
    TimePoint lastKeyboardLook_{};
    bool escapeUnseen_ = false;  // Esc was typed since the program last looked at the keyboard
    std::optional<int> endingSignal_;
    bool terminalClosed_ = false;
};

}  // namespace lectern::terminal

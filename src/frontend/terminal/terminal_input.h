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

#include "frontend/common/found_text.h"
#include "frontend/common/tick_clock.h"
#include "frontend/terminal/key_decoder.h"
#include "frontend/terminal/pager_keys.h"
#include "frontend/terminal/reader_keys.h"
#include "frontend/terminal/signal_watch.h"
#include "frontend/terminal/terminal_screen.h"
#include "platform/pc/input_source.h"
#include "platform/pc/machine.h"

namespace lectern::terminal {

using common::TickClock;

// Every key read from the terminal is kept until the program takes it: a paste arrives whole. (A PC's
// keyboard buffer holds 15 keys and loses the rest; here its 15 places are taken to be refilled from
// the keys the terminal sent as the program takes keys, which the program cannot tell apart from a
// buffer that never ran full. A program that takes every waiting key to drop typed-ahead ones still
// drops them all.)
//
// The reader keys (help, the pager's keys, the wheel) are looked at as the program takes a key: they
// act only while the viewer waits for a command key.

// How long an Esc waits for the rest of a sequence: ESCDELAY in milliseconds, as ncurses reads it,
// or the decoder's default.
std::chrono::milliseconds escapeDelayFromEnvironment();

class TerminalInput : public pc::InputSource {
public:
    // With a search watch, found text is marked after each search (see frontend/common/found_text.h)
    // and the view's top line can be read from the record: the pager's keys need it for their jumps.
    TerminalInput(TerminalScreen& screen, SignalWatch& signals, const pc::Machine& machine,
                  ReaderKeySettings readerKeys = {}, common::SearchWatch* searchWatch = nullptr,
                  PagerKeys* pagerKeys = nullptr);

    pc::KeyPoll checkKey() override;
    pc::KeyPoll readKey() override;
    std::optional<uint32_t> readTickCount() override;

    // A key for the host's own question, read past the program: what was typed before the question
    // and within `ignoredFor` after it is dropped, so that no key meant for the viewer, or typed
    // before the question could be read, answers it. Empty when the input ends first.
    std::optional<Keystroke> readHostKey(std::chrono::milliseconds ignoredFor = std::chrono::milliseconds{0});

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
    // Queues the PC keystrokes of decoded keys, and the turns of the wheel.
    void queueKeys(const std::vector<TerminalKey>& keys);
    // The program checks or reads the keyboard.
    void noteKeyboardLook();
    void handleSignals(CursorUse cursor);
    void finishEscapeIfDue();
    // Turns of the wheel at the front of the queue become cursor keys while the viewer waits for a
    // command, and are dropped anywhere else.
    void settleWheel();
    // The keystroke the viewer gets for the key it takes: a reader key's meaning, if it has one.
    std::optional<Keystroke> commandKeyOf(Keystroke keystroke);
    // What the host does for a pager's key: the viewer's keys it stands for (the first is returned,
    // the others go before every key waiting), or the host's own help, prompt or notice.
    std::optional<Keystroke> pagerKeyOf(PagerResponse response);
    // The host's prompt on the prompt row for a backward search: the text, or none when left.
    std::optional<std::string> readHostPrompt(const std::string& prompt);
    std::optional<int> topLine() const;
    // Marks what the search that ran since the last command key found, or says it found nothing.
    void showSearchOutcome();
    // Shows the help over the document until a key is pressed; the key is taken.
    void showHelp();
    pc::KeyPoll firstKey() const { return pc::KeyPoll{pc::KeyState::available, keys_.front().keystroke}; }

    struct QueuedKey {
        // injected: a key the host sends the viewer for a pager's key, taken as it is.
        enum class Kind : uint8_t { typed, injected, wheelUp, wheelDown } kind = Kind::typed;
        Keystroke keystroke{0, 0};
    };

    TerminalScreen& screen_;
    SignalWatch& signals_;
    const pc::Machine& machine_;
    KeyDecoder decoder_;
    TickClock clock_;
    ReaderKeySettings readerKeys_;
    common::SearchWatch* searchWatch_ = nullptr;
    PagerKeys* pagerKeys_ = nullptr;
    std::chrono::milliseconds escapeDelay_;
    std::deque<QueuedKey> keys_;
    TimePoint lastInput_{};
    uint64_t lastTick_ = 0;
    int sameTickReads_ = 0;
    int emptyChecks_ = 0;
    TimePoint lastKeyboardLook_{};
    CursorUse cursorUse_ = CursorUse::hidden;  // as the screen was last drawn while waiting
    bool escapeUnseen_ = false;                // Esc was typed since the program last looked at the keyboard
    std::optional<int> endingSignal_;
    bool terminalClosed_ = false;
};

}  // namespace lectern::terminal

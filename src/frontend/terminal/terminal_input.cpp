// The terminal input: poll() on the terminal and the signal pipe is the only place it sleeps.

#include "frontend/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "frontend/common/key_table.h"
#include "frontend/terminal/help_screen.h"

namespace lectern::terminal {
namespace {

// A clock read sleeps once it would give the same tick this many times in a row.
constexpr int readsBeforeSleeping = 2;
// Esc ends a run of foreign code that has not looked at the keyboard for this long since it came.
constexpr std::chrono::seconds escapeEndsLoopAfter{1};
constexpr uint8_t escapeCharacter = 0x1B;

// The time left as a timeout for poll(): 0 once the deadline has passed, and 1 for a remainder of
// 100 microseconds.
int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    auto remaining = deadline - std::chrono::steady_clock::now();
    if (remaining <= std::chrono::steady_clock::duration::zero())
        return 0;
    // Rounded up, so that the wait never ends before the deadline.
    auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
    // The cap keeps the value within an int. Waiting in pieces is harmless because wait() works
    // out the timeout anew each round: 90 seconds become 60 and then 30.
    return milliseconds > 60'000 ? 60'000 : static_cast<int>(milliseconds);
}

// ESCDELAY beyond this is taken as a mistake rather than a link that slow.
constexpr long longestEscapeDelayMilliseconds = 10'000;

}  // namespace

std::chrono::milliseconds escapeDelayFromEnvironment() {
    const char* text = std::getenv("ESCDELAY");
    if (text == nullptr || *text == '\0')
        return escapeDelay;
    char* end = nullptr;
    long milliseconds = std::strtol(text, &end, 10);
    // The whole text must be a number: "50ms" stops at the m and gives the default. A number too
    // large for a long comes back as the largest long, which the upper limit turns away; 0 is
    // accepted.
    if (*end != '\0' || milliseconds < 0 || milliseconds > longestEscapeDelayMilliseconds)
        return escapeDelay;
    return std::chrono::milliseconds(milliseconds);
}

TerminalInput::TerminalInput(TerminalScreen& screen, SignalWatch& signals, const pc::Machine& machine,
                             ReaderKeySettings readerKeys, common::SearchWatch* searchWatch, PagerKeys* pagerKeys)
    : screen_(screen),
      signals_(signals),
      machine_(machine),
      readerKeys_(readerKeys),
      searchWatch_(searchWatch),
      pagerKeys_(pagerKeys),
      escapeDelay_(escapeDelayFromEnvironment()),
      lastKeyboardLook_(std::chrono::steady_clock::now()) {
    screen_.addTerminalKeys(decoder_);
    lastTick_ = clock_.ticksNow();
}

void TerminalInput::settleWheel() {
    while (!keys_.empty() &&
           (keys_.front().kind == QueuedKey::Kind::wheelUp || keys_.front().kind == QueuedKey::Kind::wheelDown)) {
        bool towardsTheEnd = keys_.front().kind == QueuedKey::Kind::wheelDown;
        keys_.pop_front();
        // Only the front of the queue is settled. A dropped turn lets the loop look at the next
        // one, while an expanded turn puts typed keys in front, which end the loop; turns behind
        // them wait until those keys are taken.
        if (!waitsForCommandKey(machine_))
            continue;
        for (int line = 0; line < wheelLines; ++line)
            keys_.push_front(QueuedKey{QueuedKey::Kind::typed, wheelKeystroke(towardsTheEnd)});
    }
}

// An empty result means that the host used the key up itself, and readKey goes on to the next one.
std::optional<Keystroke> TerminalInput::commandKeyOf(Keystroke keystroke) {
    if (!waitsForCommandKey(machine_))
        return keystroke;
    if (readerKeys_.lessKeys == LessKeys::on && pagerKeys_) {
        std::string viewerText =
            searchWatch_ ? common::searchStateOf(machine_.programMemory().data()).foldedText : std::string();
        if (std::optional<PagerResponse> response = pagerKeys_->take(keystroke, topLine(), viewerText))
            return pagerKeyOf(std::move(*response));
        return keystroke;
    }
    if (isHelpKey(keystroke)) {
        showHelp();
        return std::nullopt;
    }
    return keystroke;
}

std::optional<int> TerminalInput::topLine() const {
    if (!searchWatch_)
        return std::nullopt;
    return common::searchStateOf(machine_.programMemory().data()).topLine;
}

std::optional<Keystroke> TerminalInput::pagerKeyOf(PagerResponse response) {
    switch (response.host) {
    case PagerResponse::Host::help:
        showHelp();
        return std::nullopt;
    case PagerResponse::Host::notFound:
        screen_.showPromptNotice(common::notFoundNotice);
        return std::nullopt;
    case PagerResponse::Host::backwardSearchPrompt: {
        std::optional<std::string> text = readHostPrompt("?");
        std::optional<int> top = topLine();
        if (!text || !top)
            return std::nullopt;
        // The answer to the search is handled like that to any pager key, so a text that is not
        // found ends in the notice above.
        return pagerKeyOf(pagerKeys_->searchBackward(*text, *top));
    }
    case PagerResponse::Host::none:
        break;
    }
    if (response.found && searchWatch_)
        searchWatch_->faceFound(*response.found);
    // This also guards the loop below, where size() - 1 would wrap around for an empty list.
    if (response.keys.empty())
        return std::nullopt;
    // Pushed from last to first so that they come out in order: for keys a, b, c the queue gets c,
    // then b before it, and a is returned. As injected keys they are not looked up as pager keys
    // again.
    for (size_t index = response.keys.size() - 1; index > 0; --index)
        keys_.push_front(QueuedKey{QueuedKey::Kind::injected, response.keys[index]});
    return response.keys.front();
}

std::optional<std::string> TerminalInput::readHostPrompt(const std::string& prompt) {
    constexpr size_t longestText = 63;
    std::string text;
    for (;;) {
        screen_.showPromptNotice(prompt + text);
        while (keys_.empty() && !ended())
            wait(std::nullopt, EndOnKey::yes, CursorUse::hidden);
        screen_.clearMarks();
        if (keys_.empty())
            return std::nullopt;
        // A turn of the wheel has character 0, which matches none of the cases below and leaves
        // the text as it is.
        Keystroke key = keys_.front().keystroke;
        keys_.pop_front();
        if (key.character == escapeCharacter)
            return std::nullopt;
        if (key.character == '\r')
            return text;
        if (key.character == '\b') {
            // Backspace on an empty text leaves the prompt, as a pager's does.
            if (text.empty())
                return std::nullopt;
            text.pop_back();
        } else if (key.character >= 0x20 && text.size() < longestText) {
            text.push_back(static_cast<char>(key.character));
        }
    }
}

void TerminalInput::showHelp() {
    screen_.showOverlay(helpScreenCells(readerKeys_.lessKeys));
    // A key already waiting closes the help without a wait. If the input ends first, there is no
    // key to take.
    while (keys_.empty() && !ended())
        wait(std::nullopt, EndOnKey::yes, CursorUse::hidden);
    if (!keys_.empty())
        keys_.pop_front();
    screen_.removeOverlay();
}

// Reports the first key but leaves it in the queue; readKey is what takes it. Keys still queued
// are reported before the end of the input is.
pc::KeyPoll TerminalInput::checkKey() {
    noteKeyboardLook();
    if (keys_.empty())
        takeWaitingInput();
    settleWheel();
    if (!keys_.empty()) {
        emptyChecks_ = 0;
        return firstKey();
    }
    if (ended())
        return pc::KeyPoll{pc::KeyState::inputEnded, {0, 0}};
    // The first empty check returns at once and only the next one sleeps. readKey and
    // readTickCount set the count back to 0, so a loop that reads the clock between its checks
    // does its sleeping in readTickCount instead.
    if (emptyChecks_ > 0) {
        wait(clock_.timeOfTick(clock_.ticksNow() + 1), EndOnKey::yes, CursorUse::hidden);
        if (!keys_.empty()) {
            emptyChecks_ = 0;
            return firstKey();
        }
        if (ended())
            return pc::KeyPoll{pc::KeyState::inputEnded, {0, 0}};
    }
    ++emptyChecks_;
    return pc::KeyPoll{pc::KeyState::none, {0, 0}};
}

// Needs a search watch; readKey calls it only when there is one.
void TerminalInput::showSearchOutcome() {
    std::optional<common::SearchOutcome> outcome =
        searchWatch_->commandAwaited(machine_.programMemory().data(), machine_.videoMemory().data());
    if (!outcome)
        return;
    if (!outcome->found) {
        screen_.showPromptNotice(common::notFoundNotice);
        return;
    }
    MarkedCells marked;
    for (int cell : outcome->markedCells)
        marked.set(static_cast<size_t>(cell));
    screen_.markCells(marked);
}

pc::KeyPoll TerminalInput::readKey() {
    noteKeyboardLook();
    emptyChecks_ = 0;
    const bool commandKey = waitsForCommandKey(machine_);
    if (commandKey && searchWatch_)
        showSearchOutcome();
    for (;;) {
        settleWheel();
        // Settling after each wait matters: a turn of the wheel ends the wait, but where it is
        // dropped the queue is empty again and the wait must go on.
        while (keys_.empty() && !ended()) {
            wait(std::nullopt, EndOnKey::yes, CursorUse::shownWhenUseful);
            settleWheel();
        }
        if (keys_.empty())
            return pc::KeyPoll{pc::KeyState::inputEnded, {0, 0}};
        // Copied, because pop_front destroys the entry.
        QueuedKey queued = keys_.front();
        Keystroke keystroke = queued.keystroke;
        keys_.pop_front();
        // A key read after a command has run gives the program its screen back.
        screen_.takeBack();
        // An injected key already has its final meaning; sent through commandKeyOf it could be
        // taken for a reader key.
        if (queued.kind == QueuedKey::Kind::injected) {
            if (searchWatch_)
                commandKey ? searchWatch_->commandKeyTaken(keystroke) : searchWatch_->keyTaken(keystroke);
            return pc::KeyPoll{pc::KeyState::available, keystroke};
        }
        if (std::optional<Keystroke> meant = commandKeyOf(keystroke)) {
            if (searchWatch_ && commandKey)
                searchWatch_->commandKeyTaken(*meant);
            else if (searchWatch_)
                searchWatch_->keyTaken(*meant);
            return pc::KeyPoll{pc::KeyState::available, *meant};
        }
    }
}

std::optional<Keystroke> TerminalInput::readHostKey(std::chrono::milliseconds ignoredFor) {
    takeWaitingInput();
    keys_.clear();
    // Keys typed before the reader can have read the question are dropped with it.
    const TimePoint answersFrom = std::chrono::steady_clock::now() + ignoredFor;
    // EndOnKey::no lets keys pile up until the time is over, and they are then cleared. With 300
    // ms, a key after 100 ms is dropped and one after 400 ms answers; with 0 the loop does not
    // run.
    while (std::chrono::steady_clock::now() < answersFrom && !ended())
        wait(answersFrom, EndOnKey::no, CursorUse::hidden);
    keys_.clear();
    while (keys_.empty() && !ended())
        wait(std::nullopt, EndOnKey::yes, CursorUse::hidden);
    if (keys_.empty())
        return std::nullopt;
    Keystroke keystroke = keys_.front().keystroke;
    keys_.pop_front();
    return keystroke;
}

bool TerminalInput::readerEndsRun() {
    takeWaitingInput();
    if (ended())
        return true;
    // The time is counted from the last look at the keyboard, not from the Esc: if that look was
    // three seconds ago, an Esc ends the run as soon as it is decoded.
    return escapeUnseen_ && std::chrono::steady_clock::now() - lastKeyboardLook_ >= escapeEndsLoopAfter;
}

void TerminalInput::noteKeyboardLook() {
    lastKeyboardLook_ = std::chrono::steady_clock::now();
    escapeUnseen_ = false;
}

std::optional<uint32_t> TerminalInput::readTickCount() {
    emptyChecks_ = 0;
    if (ended()) {
        // Time runs on by itself so that a loop waiting for a tick gets to its next key check, which
        // ends the run.
        return TickClock::timeOfDay(++lastTick_);
    }
    uint64_t tick = clock_.ticksNow();
    // Two reads in one tick return at once with the count going to 1 and 2; the third finds 2 and
    // sleeps. The read that sees a new tick counts as its first.
    if (tick == lastTick_ && sameTickReads_ >= readsBeforeSleeping) {
        wait(clock_.timeOfTick(lastTick_ + 1), EndOnKey::no, CursorUse::hidden);
        // If the input ended during the sleep, the tick may not have come yet; it is moved on
        // regardless, so that a loop waiting for a change gets out.
        tick = ended() ? lastTick_ + 1 : clock_.ticksNow();
    }
    if (tick == lastTick_) {
        ++sameTickReads_;
    } else {
        lastTick_ = tick;
        sameTickReads_ = 1;
    }
    return TickClock::timeOfDay(tick);
}

void TerminalInput::wait(std::optional<TimePoint> deadline, EndOnKey endOnKey, CursorUse cursor) {
    // Kept for queueKeys, which may have to redraw in the middle of this wait and should show the
    // cursor the same way.
    cursorUse_ = cursor;
    screen_.present(machine_, cursor);
    for (;;) {
        // Comes before the test for keys, since an Esc whose delay has run out becomes a key only
        // here.
        finishEscapeIfDue();
        if ((endOnKey == EndOnKey::yes && !keys_.empty()) || ended())
            return;
        if (deadline && std::chrono::steady_clock::now() >= *deadline)
            return;
        int timeout = deadline ? millisecondsUntil(*deadline) : -1;
        // A lone Esc sends nothing more to wake poll(), so the timeout must not outlast its delay:
        // with the deadline 40 ms away and the Esc due in 25, poll() gets 25.
        if (decoder_.holdsBytes()) {
            int escapeTimeout = millisecondsUntil(lastInput_ + escapeDelay_);
            timeout = timeout < 0 ? escapeTimeout : std::min(timeout, escapeTimeout);
        }
        // poll() skips a negative descriptor, so a signal watch without a pipe leaves just the
        // terminal being watched.
        std::array<pollfd, 2> watched = {{{STDIN_FILENO, POLLIN, 0}, {signals_.descriptor(), POLLIN, 0}}};
        int ready = ::poll(watched.data(), watched.size(), timeout);
        // An interrupted poll() is no failure: the handler has written to the pipe, and the next
        // round finds the signal there.
        if (ready < 0 && errno != EINTR) {
            terminalClosed_ = true;
            return;
        }
        if (ready <= 0)
            continue;
        if (watched[1].revents & POLLIN)
            handleSignals(cursor);
        // A hang-up or error is read too, so that readTerminal can mark the terminal closed; left
        // alone, it would make every later poll() return at once.
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR))
            readTerminal();
    }
}

void TerminalInput::takeWaitingInput() {
    std::array<pollfd, 2> watched = {{{STDIN_FILENO, POLLIN, 0}, {signals_.descriptor(), POLLIN, 0}}};
    if (::poll(watched.data(), watched.size(), 0) > 0) {
        if (watched[1].revents & POLLIN)
            handleSignals(CursorUse::hidden);
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR))
            readTerminal();
    }
    // Done even when nothing has arrived: a program that is busy and does not sleep in wait() gets
    // its lone Esc this way.
    finishEscapeIfDue();
}

void TerminalInput::readTerminal() {
    std::array<uint8_t, 256> bytes{};
    ssize_t count = ::read(STDIN_FILENO, bytes.data(), bytes.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // A read of 0 bytes is the end of the input, and an error other than the two above is treated
    // the same.
    if (count <= 0) {
        terminalClosed_ = true;
        return;
    }
    // The delay of an unfinished sequence runs from the latest bytes, so each new piece of a slow
    // sequence starts it again.
    lastInput_ = std::chrono::steady_clock::now();
    queueKeys(decoder_.decode(bytes.data(), static_cast<size_t>(count)));
}

namespace {

// Alt or Shift with a cursor key moves the window onto a screen larger than the terminal: Alt with
// them gives a PC nothing, Shift the cursor key alone, so the viewer loses no key to them.
std::optional<std::pair<int, int>> windowStepOf(const TerminalKey& key) {
    if (key.kind != TerminalKey::Kind::named || key.modifiers.control || !(key.modifiers.alt || key.modifiers.shift))
        return std::nullopt;
    // The steps are rows first, then columns; up is -1, 0.
    switch (key.named) {
    case NamedKey::up:
        return std::make_pair(-1, 0);
    case NamedKey::down:
        return std::make_pair(1, 0);
    case NamedKey::left:
        return std::make_pair(0, -1);
    case NamedKey::right:
        return std::make_pair(0, 1);
    default:
        return std::nullopt;
    }
}

}  // namespace

void TerminalInput::queueKeys(const std::vector<TerminalKey>& keys) {
    for (const TerminalKey& key : keys) {
        if (std::optional<std::pair<int, int>> step = windowStepOf(key)) {
            // Where the window does not move, the key goes on below and is treated like any other.
            if (screen_.moveWindow(step->first, step->second)) {
                screen_.present(machine_, cursorUse_);
                continue;
            }
        }
        bool wheel = key.kind == TerminalKey::Kind::named &&
                     (key.named == NamedKey::wheelUp || key.named == NamedKey::wheelDown);
        if (wheel) {
            if (readerKeys_.mouseWheel)
                keys_.push_back(QueuedKey{
                    key.named == NamedKey::wheelUp ? QueuedKey::Kind::wheelUp : QueuedKey::Kind::wheelDown, {0, 0}});
            continue;
        }
        std::optional<Keystroke> keystroke = pcKeystrokeOf(key);
        if (!keystroke)
            continue;
        // Lets readerEndsRun notice an Esc the program has not looked for; the next checkKey or
        // readKey clears it.
        if (keystroke->character == escapeCharacter)
            escapeUnseen_ = true;
        // Found text stays marked until the next key.
        if (screen_.holdsMarks())
            screen_.clearMarks();
        keys_.push_back(QueuedKey{QueuedKey::Kind::typed, *keystroke});
    }
}

void TerminalInput::finishEscapeIfDue() {
    if (!decoder_.holdsBytes() || std::chrono::steady_clock::now() < lastInput_ + escapeDelay_)
        return;
    queueKeys(decoder_.finish());
}

void TerminalInput::handleSignals(CursorUse cursor) {
    bool redraw = false;
    for (int signalNumber : signals_.takeSignals()) {
        if (signalNumber == SIGWINCH) {
            screen_.resized();
            redraw = true;
        } else if (signalNumber == SIGCONT) {
            screen_.repaint();
            redraw = true;
        } else if (!endingSignal_) {
            // The first ending signal is kept: a SIGHUP after a SIGTERM leaves SIGTERM as the
            // reason.
            endingSignal_ = signalNumber;
        }
    }
    // Drawn once after all signals are taken, so a burst of resizes costs a single redraw.
    if (redraw)
        screen_.present(machine_, cursor);
}

}  // namespace lectern::terminal

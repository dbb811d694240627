// The signal handlers only write to a pipe or, for fatal signals, restore the terminal with
// async-signal-safe calls and die of the signal again.

#include "frontend/terminal/signal_watch.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "base/table_of.h"

namespace lectern::terminal {
namespace {

constexpr auto watchedSignals = tableOf<int>({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT});
constexpr auto fatalSignals = tableOf<int>({SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT});

// It is -1 whenever the pipe is not open, and noteSignal then records nothing in it. The handler
// takes no argument of ours, so the descriptor has to be a global.
volatile sig_atomic_t writeEnd = -1;
volatile sig_atomic_t endingSignalCame = 0;

// The restore a fatal signal performs, prepared beforehand.
struct EmergencyRestore {
    volatile sig_atomic_t armed = 0;
    termios shellModes{};
    std::array<char, 512> leaveSequence{};
    size_t leaveLength = 0;
};
EmergencyRestore emergency;

// What each signal did before, at the same index as in its table. The constructor fills both
// arrays and the destructor puts them back.
struct sigaction previousWatched[watchedSignals.size()];
struct sigaction previousFatal[fatalSignals.size()];

void noteSignal(int signalNumber) {
    // A write can change errno, and the interrupted code may be about to read it, as the wait
    // after poll() does.
    int savedErrno = errno;
    if (signalNumber != SIGWINCH && signalNumber != SIGCONT)
        endingSignalCame = 1;
    auto byte = static_cast<unsigned char>(signalNumber);
    if (writeEnd >= 0) [[maybe_unused]]
        ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

// The signal is blocked while its own handler runs, so the raised one takes its default effect
// once this function returns.
void restoreAndDie(int signalNumber) {
    if (emergency.armed) {
        // Cleared before the restore begins: a different fatal signal during it finds the flag
        // down and dies at once instead of starting over.
        emergency.armed = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &emergency.shellModes);
        [[maybe_unused]] ssize_t written =
            ::write(STDOUT_FILENO, emergency.leaveSequence.data(), emergency.leaveLength);
    }
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

void install(int signalNumber, void (*handler)(int), struct sigaction& previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait in poll() must end when a signal comes
    ::sigaction(signalNumber, &action, &previous);
}

}  // namespace

SignalWatch::SignalWatch() {
    int ends[2] = {-1, -1};
    // Non-blocking on both ends: takeSignals reads until the pipe is empty, and a handler must not
    // sleep on a full one. Close-on-exec keeps the pipe from programs the process executes.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd_ = ends[0];
    writeEnd = ends[1];
    for (size_t index = 0; index < watchedSignals.size(); ++index)
        install(watchedSignals[index], noteSignal, previousWatched[index]);
    for (size_t index = 0; index < fatalSignals.size(); ++index)
        install(fatalSignals[index], restoreAndDie, previousFatal[index]);
}

SignalWatch::~SignalWatch() {
    // Without a pipe no handler was installed, so there is nothing saved to put back.
    if (readEnd_ < 0)
        return;
    for (size_t index = 0; index < watchedSignals.size(); ++index)
        ::sigaction(watchedSignals[index], &previousWatched[index], nullptr);
    for (size_t index = 0; index < fatalSignals.size(); ++index)
        ::sigaction(fatalSignals[index], &previousFatal[index], nullptr);
    // The old handlers are back by now. The global is cleared before the close, so that noteSignal
    // cannot write to a descriptor number that has been given to something else.
    int write = writeEnd;
    writeEnd = -1;
    ::close(write);
    ::close(readEnd_);
}

std::vector<int> SignalWatch::takeSignals() {
    std::vector<int> signals;
    unsigned char byte = 0;
    while (readEnd_ >= 0 && ::read(readEnd_, &byte, 1) == 1)
        signals.push_back(byte);
    return signals;
}

const volatile sig_atomic_t* SignalWatch::endingSignalFlag() { return &endingSignalCame; }

void SignalWatch::ignoreInterrupts(bool ignore) {
    // The replaced action is not saved here, so the destructor still restores what the constructor
    // found.
    for (int signalNumber : {SIGINT, SIGQUIT}) {
        struct sigaction action {};
        action.sa_handler = ignore ? SIG_IGN : noteSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signalNumber, &action, nullptr);
    }
}

void setEmergencyRestore(const termios& shellModes, const std::string& leaveSequence) {
    emergency.armed = 0;
    emergency.shellModes = shellModes;
    // A sequence longer than the buffer is cut: 600 bytes leave the first 512.
    emergency.leaveLength = std::min(leaveSequence.size(), emergency.leaveSequence.size());
    std::memcpy(emergency.leaveSequence.data(), leaveSequence.data(), emergency.leaveLength);
    emergency.armed = 1;
}

void clearEmergencyRestore() { emergency.armed = 0; }

}  // namespace lectern::terminal

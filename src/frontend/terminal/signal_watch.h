#pragma once
// Signals while the viewer owns the terminal. Those that end the session (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT), a resize (SIGWINCH) and a continue after a stop (SIGCONT) are written into a pipe that the
// input waits on, so they are handled between service calls like keys. Fatal ones (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT) put the terminal back as it was before the process dies of them.

#include <termios.h>
#include <csignal>
#include <string>
#include <vector>

namespace lectern::terminal {

class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    bool ok() const { return readEnd_ >= 0; }
    // Readable when a signal has come.
    int descriptor() const { return readEnd_; }
    // The signals that came since the last call, in order.
    std::vector<int> takeSignals();

    // Set by the handler once a signal has asked the session to end, and never cleared: a flag that
    // code running without a service call can afford to look at often.
    static const volatile sig_atomic_t* endingSignalFlag();

    // While a command runs in the foreground, Ctrl+C and Ctrl+\ are the command's, as the shell
    // would have it; the viewer ignores them.
    void ignoreInterrupts(bool ignore);

private:
    int readEnd_ = -1;
};

// What a fatal signal writes to put the terminal back: the terminal modes and the escape sequences
// that leave the full-screen mode. Kept until cleared.
void setEmergencyRestore(const termios& shellModes, const std::string& leaveSequence);
void clearEmergencyRestore();

}  // namespace lectern::terminal

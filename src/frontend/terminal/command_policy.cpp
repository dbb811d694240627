// The command policy.

#include "frontend/terminal/command_policy.h"

#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>
#include <csignal>

#include "frontend/terminal/signal_watch.h"
#include "frontend/terminal/terminal_screen.h"

// Builds the handler that answers a document's request to run a command. Under refuse it only
// writes a notice on the machine's screen. Otherwise it hands the terminal over, blocks until the
// shell has ended and then tells the screen so, in that order. The command gets this process's
// environment.
extern char** environ;

namespace lectern::terminal {
namespace {

constexpr char shellPath[] = "/bin/sh";

// Runs the command in the foreground and waits for it. Ctrl+C and Ctrl+\ go to the command, which
// gets the signals' default actions back as a shell would give them.
void runInShell(const std::string& commandLine, SignalWatch& signals) {
    // Set before the spawn and undone after the wait, so it covers the command's whole life.
    signals.ignoreInterrupts(true);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so without this the command could not be
    // interrupted from the keyboard.
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &noneBlocked);
    // The two settings above take effect only with these flags.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    char* arguments[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(commandLine.c_str()),
                         nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, shellPath, nullptr, &attributes, arguments, environ) == 0) {
        int status = 0;
        // A signal can interrupt the wait; without the retry the screen would be taken back while
        // the command still runs.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawnattr_destroy(&attributes);
    signals.ignoreInterrupts(false);
}

}  // namespace

void showRefusedCommand(pc::Machine& machine, const std::string& commandLine) {
    common::showRefusedCommand(machine, commandLine,
                               "It was not run. Documents run commands only when lectern show is started with\r\n"
                               "--allow-commands.\r\n");
}

std::function<void(pc::Machine&, const pc::ExecRecord&)> execHandlerFor(CommandPolicy policy, TerminalScreen& screen,
                                                                        SignalWatch& signals) {
    if (policy == CommandPolicy::refuse)
        return
            [](pc::Machine& machine, const pc::ExecRecord& exec) { showRefusedCommand(machine, commandLineOf(exec)); };
    // Holds references, so the screen and the signals must outlive the handler.
    return [&screen, &signals](pc::Machine& machine, const pc::ExecRecord& exec) {
        screen.handOver();
        runInShell(commandLineOf(exec), signals);
        screen.commandEnded(machine);
    };
}

}  // namespace lectern::terminal

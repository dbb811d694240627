// Print jobs through posix_spawn, with a temporary file as the command's standard input and what it
// says thrown away, since the viewer owns the screen.

#include "frontend/terminal/host_printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

// Each job runs start to finish inside one printJob call: the bytes are written to the temporary
// file, the command is spawned on it, and waitForCommand polls until the command ends or the wait
// is given up. The calling thread blocks meanwhile, and waitEnds is asked on that thread. Failures
// of any stage come back as a sentence for the reader, and an empty result means no failure was
// found. No state is kept between jobs.
extern char** environ;

namespace lectern::terminal {
namespace {

using std::chrono::milliseconds;

// How often a wait for the print command looks at the ending flag, and how long a command told to
// stop has before it is killed.
constexpr milliseconds waitStep{10};
constexpr milliseconds stopGrace{200};

// A short write goes on where it stopped: if 4 of 10 bytes are taken, the next turn offers the
// other 6. An empty job succeeds without a write.
bool writeAll(int descriptor, const std::vector<uint8_t>& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

// Waits for the child; empty when it was stopped because the wait was to end.
std::optional<int> waitForCommand(pid_t child, const PrintWaitEnd& waitEnds) {
    int status = 0;
    while (true) {
        pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            return status;
        if (ended < 0 && errno != EINTR)
            return status;
        // Asked only after waitpid has looked, so a command that has already ended keeps its real
        // status even when the session is ending.
        if (waitEnds && waitEnds())
            break;
        std::this_thread::sleep_for(waitStep);
    }
    ::kill(child, SIGTERM);
    for (milliseconds waited{0}; waited < stopGrace; waited += waitStep) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return std::nullopt;
        std::this_thread::sleep_for(waitStep);
    }
    ::kill(child, SIGKILL);
    // SIGKILL cannot be caught, so this blocking wait is short; it reaps the child, which would
    // otherwise stay a zombie.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> printOptionsFor(JobType type) {
    if (type == JobType::plainText)
        return {"-o", "document-format=text/plain"};
    return {};
}

std::optional<std::string> printJob(const std::string& printCommand, const std::vector<uint8_t>& bytes, JobType type,
                                    const PrintWaitEnd& waitEnds) {
    const char* temporaryDirectory = std::getenv("TMPDIR");
    std::string path =
        std::string(temporaryDirectory && *temporaryDirectory ? temporaryDirectory : "/tmp") + "/lectern-print-XXXXXX";
    // mkstemp fills in the X's in place, so from here path holds the real name.
    int descriptor = ::mkstemp(path.data());
    if (descriptor < 0)
        return std::string("no temporary file for the job: ") + std::strerror(errno);
    bool written = writeAll(descriptor, bytes);
    // Saved before close, which may change errno.
    int writeError = errno;
    ::close(descriptor);
    if (!written) {
        ::unlink(path.c_str());
        return std::string("the job's temporary file could not be written: ") + std::strerror(writeError);
    }
    std::vector<std::string> words = {printCommand};
    for (const std::string& option : printOptionsFor(type))
        words.push_back(option);
    // The pointers lead into words, so words must be complete first: a later push_back could move
    // the strings.
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    // Returns the error number itself, and does not search PATH.
    int spawned = posix_spawn(&child, printCommand.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    std::optional<std::string> failure;
    if (spawned != 0) {
        failure = printCommand + " cannot be run: " + std::strerror(spawned);
    } else if (std::optional<int> status = waitForCommand(child, waitEnds)) {
        // A command killed by a signal is reported as shells do: signal 9 gives 137.
        if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
            failure = printCommand + " refused the job (exit status " +
                      std::to_string(WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status)) + ")";
    } else {
        failure = printCommand + " was stopped: the session was ending";
    }
    ::unlink(path.c_str());
    return failure;
}

}  // namespace lectern::terminal

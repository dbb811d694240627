// The headless browser and its pipes.

#include "headless_chromium.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

// Starts a Chromium process with two pipes and exchanges NUL-ended JSON messages with it, one
// command at a time. The constructor makes the profile directory and pipes, spawns the browser and
// proves the link with a first command; on a failure it records why and returns, leaving the
// destructor to release what was stored. Both call() and waitForEvent() pull from readMessage(),
// which cuts messages out of one shared receive buffer. Events that arrive while a reply is
// awaited are queued for waitForEvent().
extern char** environ;

namespace lectern::testing {
namespace {

constexpr char chromiumPath[] = "/usr/bin/chromium";
constexpr std::chrono::milliseconds replyTimeout{15000};
constexpr std::chrono::milliseconds closeTimeout{5000};
// The browser's own descriptors for the protocol.
constexpr int browserCommandDescriptor = 3;
constexpr int browserReplyDescriptor = 4;

// mkdtemp() writes the generated name into its argument, hence a writable array and not a pointer
// to a literal. An empty result means failure.
std::string temporaryDirectory() {
    char pattern[] = "/tmp/lectern-chromium-XXXXXX";
    return mkdtemp(pattern) ? pattern : std::string();
}

// A pipe may take only part of the bytes, so the loop goes on from where the last write stopped.
bool writeAll(int descriptor, const std::string& bytes) {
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

// Polls every 20 ms. True also means that the process has been reaped, so its id must not be
// waited for or signalled afterwards.
bool exitedWithin(pid_t process, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(process, &status, WNOHANG) == process)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

HeadlessChromium::HeadlessChromium() {
    if (::access(chromiumPath, X_OK) != 0) {
        failure_ = std::string("no browser at ") + chromiumPath;
        return;
    }
    profileDirectory_ = temporaryDirectory();
    int commands[2] = {-1, -1};
    int replies[2] = {-1, -1};
    // Close-on-exec keeps our ends out of the browser; the dup2 actions below give it copies on 3
    // and 4 without that flag.
    if (profileDirectory_.empty() || ::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(replies, O_CLOEXEC) != 0) {
        failure_ = "cannot make the browser's profile directory or its pipes";
        return;
    }
    std::vector<std::string> arguments = {
        // clang-format off
        "chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--remote-debugging-pipe", "--window-size=800,600", "--user-data-dir=" + profileDirectory_,
        // clang-format on
        // A container's /dev/shm is often too small for the browser's shared memory.
        "--disable-dev-shm-usage",
    };
    // The sandbox refuses to start as root, as in a CI container.
    if (::geteuid() == 0)
        arguments.push_back("--no-sandbox");
    arguments.push_back("about:blank");
    // These pointers lead into the strings of `arguments`, so nothing may be added to that vector
    // from here until the spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, commands[0], browserCommandDescriptor);
    posix_spawn_file_actions_adddup2(&actions, replies[1], browserReplyDescriptor);
    // Its chatter on the terminal would bury the test's own output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawn(&process_, chromiumPath, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(commands[0]);
    ::close(replies[1]);
    // With the browser's ends closed on our side, a read reports end of file once the browser is
    // gone.
    commandPipe_ = commands[1];
    replyPipe_ = replies[0];
    if (spawned != 0) {
        // A failed spawn leaves the id unspecified; -1 keeps the destructor from signalling it.
        process_ = -1;
        failure_ = "cannot start " + std::string(chromiumPath);
        return;
    }
    if (!call("Browser.getVersion"))
        failure_ = "the browser does not answer on its pipe: " + lastError_;
}

HeadlessChromium::~HeadlessChromium() {
    if (process_ > 0) {
        if (failure_.empty())
            call("Browser.close");
        if (!exitedWithin(process_, closeTimeout)) {
            ::kill(process_, SIGKILL);
            ::waitpid(process_, nullptr, 0);
        }
    }
    if (commandPipe_ >= 0)
        ::close(commandPipe_);
    if (replyPipe_ >= 0)
        ::close(replyPipe_);
    // Removed last, once the browser process has been reaped and no longer uses the profile.
    if (!profileDirectory_.empty())
        std::system(("rm -rf '" + profileDirectory_ + "'").c_str());
}

std::optional<Json> HeadlessChromium::call(const std::string& method, const Json& parameters,
                                           const std::string& sessionId) {
    int id = nextId_++;
    Json command = {{"id", id}, {"method", method}, {"params", parameters}};
    if (!sessionId.empty())
        command["sessionId"] = sessionId;
    if (!writeAll(commandPipe_, command.dump() + std::string(1, '\0'))) {
        lastError_ = "the browser's pipe is closed";
        return std::nullopt;
    }
    // One deadline covers the whole wait, so a stream of events cannot prolong it.
    auto deadline = std::chrono::steady_clock::now() + replyTimeout;
    Json message;
    while (readMessage(deadline, message)) {
        if (!message.contains("id")) {
            events_.push_back(message);
            continue;
        }
        // A late reply to a command that timed out: if 7 got no reply in time, its answer may turn
        // up while 8 waits, and is dropped.
        if (message["id"] != id)
            continue;
        if (message.contains("error")) {
            lastError_ = method + ": " + message["error"].dump();
            return std::nullopt;
        }
        return message["result"];
    }
    lastError_ = method + ": no reply";
    return std::nullopt;
}

bool HeadlessChromium::readMessage(std::chrono::steady_clock::time_point deadline, Json& message) {
    for (;;) {
        // One read may bring several messages or part of one: from "A\0B\0C" two calls return A
        // and B, and C stays until its NUL arrives. Buffered messages are returned even after the
        // deadline.
        size_t end = received_.find('\0');
        if (end != std::string::npos) {
            message = Json::parse(received_.substr(0, end), nullptr, false);
            received_.erase(0, end + 1);
            return true;
        }
        auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Also keeps a negative timeout from poll(), which would wait without limit.
        if (remaining.count() <= 0)
            return false;
        pollfd watched{replyPipe_, POLLIN, 0};
        int ready = ::poll(&watched, 1, static_cast<int>(remaining.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[65536];
        ssize_t count = ::read(replyPipe_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        received_.append(buffer, static_cast<size_t>(count));
    }
}

}  // namespace lectern::testing
